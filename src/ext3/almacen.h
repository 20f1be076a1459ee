// Single EXT3 records by number on an open partition, as the navigator reads them.
#pragma once

#include <string_view>

#include "ext3/particion.h"
#include "registros/ext3.h"

namespace tovarn {

// Reads the inode, stamps `i_time_last_access` with `fecha`, writes it back.
Inodo marcar_acceso(ParticionExt3& particion, long long numero, std::string_view fecha);
// A number above `cantidad_bloques` reads block 1 instead (the display relies on it);
// a number below 1 is damage.
Bloque EXT3obtener_bloque(ParticionExt3& particion, long long numero);

}  // namespace tovarn
