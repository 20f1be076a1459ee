// The inode and block store: one record by number, on either partition.
#include "ext3/almacen.h"

#include "ext3/particion.h"
#include "menus/ayudas.h"

namespace tovarn {

Inodo EXT3obtener_inodo(Contexto& ctx, long long numero, int selector, const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  return p.inodo(numero);
}

Inodo EXT3obtener_inodo_set_access(Contexto& ctx, long long numero, int selector,
                                   const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  return marcar_acceso(p, numero);
}

Inodo marcar_acceso(ParticionExt3& p, long long numero) {
  const Inodo leido = p.inodo(numero);
  Inodo ino = leido;
  settime(p.ctx());
  ino.poner(Inodo::i_time_last_access, p.ctx().g.fecha);
  // Within the minute of the last access the record already holds this date.
  if (ino != leido) p.escribir_inodo(numero, ino);
  return ino;
}

void EXT3guardar_inodo(Contexto& ctx, long long numero, int selector, const Disco& disco,
                       const Inodo& inodo) {
  ParticionExt3 p(ctx, selector, disco);
  p.escribir_inodo(numero, inodo);
}

Bloque EXT3obtener_bloque(Contexto& ctx, long long numero, int selector, const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  if (numero > p.superbloque().numero(Superbloque::cantidad_bloques)) numero = 1;
  return p.bloque(numero);
}

void EXT3guardar_bloque(Contexto& ctx, long long numero, int selector, const Disco& disco,
                        const Bloque& bloque) {
  ParticionExt3 p(ctx, selector, disco);
  p.escribir_bloque(numero, bloque);
}

}  // namespace tovarn
