// Storing, replacing and releasing contents: each call one change to one partition.
#include "ext3/escritura.h"

#include "ext3/guardado.h"
#include "ext3/liberacion.h"

namespace tovarn {

long long EXT3guardar(Contexto& ctx, std::string_view contenido, std::string_view tipo,
                      int selector, const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  Cambio c(p);
  long long k = almacenar(c, contenido, tipo);
  c.confirmar();
  return k;
}

void EXT3editar(Contexto& ctx, std::string_view contenido, long long inodo, int selector,
                const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  editar_en(p, contenido, inodo);
}

void editar_en(ParticionExt3& p, std::string_view contenido, long long inodo) {
  Cambio c(p);
  reemplazar_archivo(c, contenido, inodo);
  c.confirmar();
}

void EXT3_delete_all(Contexto& ctx, std::string_view path, long long inodo, int selector, int flag,
                     const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  PlanLiberacion plan = planear_liberacion(p, path, inodo);
  Cambio c(p);
  aplicar_liberacion(c, plan);
  c.confirmar();
  if (selector != 0 && flag == 1) anunciar_liberacion(ctx, plan);
}

}  // namespace tovarn
