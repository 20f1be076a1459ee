// Handing on a FAT table's used records, read in large runs.
#include "fat/recorrido_tabla.h"

#include "fat/particion.h"

namespace tovarn {

void FATrecorrer_tabla(Contexto& ctx, int selector, const Disco& disco,
                       const std::function<bool(long long, const Tabla&)>& visita) {
  ParticionFat p = abrir_particion_fat(ctx, selector, disco);
  recorrer_tabla(p, visita);
}

}  // namespace tovarn
