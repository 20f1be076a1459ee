// Replacing a file's content, and the room contents need.
#pragma once

#include <string_view>

#include "ext3/particion.h"

namespace tovarn {

// Room: the inodes and blocks a content of `longitud` characters occupies.
struct Ext3Espacio {
  long long inodos = 0;
  long long bloques = 0;
};
Ext3Espacio EXT3espacio_contenido(long long longitud);

// True when the partition has the free inodes and blocks that editing file `inodo` to a
// content of `longitud` needs (its old content given back). Nothing is written.
bool hay_espacio_editar_en(ParticionExt3& particion, long long inodo, long long longitud);
// Replaces the content of file `inodo`, keeping its number and first block, stamped
// with `fecha`. An inode that is not a file is left alone.
void editar_en(ParticionExt3& particion, std::string_view contenido, long long inodo,
               std::string_view fecha);

}  // namespace tovarn
