// Single EXT3 records by number on an open partition.
#include "ext3/almacen.h"

namespace tovarn {

Inodo marcar_acceso(ParticionExt3& p, long long numero, std::string_view fecha) {
  const Inodo leido = p.inodo(numero);
  Inodo ino = leido;
  ino.poner(Inodo::i_time_last_access, fecha);
  // Within the minute of the last access the record already holds this date.
  if (ino != leido) p.escribir_inodo(numero, ino);
  return ino;
}

Bloque EXT3obtener_bloque(ParticionExt3& p, long long numero) {
  if (numero > p.superbloque().numero(Superbloque::cantidad_bloques)) numero = 1;
  return p.bloque(numero);
}

}  // namespace tovarn
