// The inode and block store: single EXT3 records by number, on either partition.
//
// Every call opens the image, finds the partition from the selector (non-zero the
// active one, 0 the mirror), checks the number against its region (DiscoDanado
// otherwise), moves one record and closes the image.
#pragma once

#include "registros/ext3.h"
#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

class ParticionExt3;

Inodo EXT3obtener_inodo(Contexto& ctx, long long numero, int selector, const Disco& disco);
// Reads the inode, stamps `i_time_last_access` with the current date, writes it back.
Inodo EXT3obtener_inodo_set_access(Contexto& ctx, long long numero, int selector,
                                   const Disco& disco);
// The same on a partition already open.
Inodo marcar_acceso(ParticionExt3& particion, long long numero);
void EXT3guardar_inodo(Contexto& ctx, long long numero, int selector, const Disco& disco,
                       const Inodo& inodo);
// A number above `cantidad_bloques` reads block 1 instead (the display relies on it);
// a number below 1 is damage.
Bloque EXT3obtener_bloque(Contexto& ctx, long long numero, int selector, const Disco& disco);
void EXT3guardar_bloque(Contexto& ctx, long long numero, int selector, const Disco& disco,
                        const Bloque& bloque);

}  // namespace tovarn
