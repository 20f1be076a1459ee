// Replacing a file's content: one change to one partition.
#include "ext3/escritura.h"

#include "ext3/guardado.h"

namespace tovarn {

void editar_en(ParticionExt3& p, std::string_view contenido, long long inodo,
               std::string_view fecha) {
  Cambio c(p, fecha);
  reemplazar_archivo(c, contenido, inodo);
  c.confirmar();
}

}  // namespace tovarn
