// Read-only walks over an EXT3 partition (the navigator's, the active one): recursive listing,
// search, path trace.
#pragma once

#include <string_view>

#include "consola/consola.h"
#include "ext3/particion.h"

namespace tovarn {

void EXT3listar_recursivo(Consola& consola, ParticionExt3& particion, std::string_view ruta,
                          long long inodo);
// kind 1 folder, 0 file; recurse 1 searches, 0 only probes the kind. Returns 1 when the
// inode is a folder.
int EXT3buscar_carpeta_folder(Consola& consola, ParticionExt3& particion, std::string_view ruta,
                              long long inodo, std::string_view nombre, int tipo, int recursivo);
void EXT3ruta_inodos_bloques(Consola& consola, ParticionExt3& particion, std::string_view ruta,
                             long long inodo, std::string_view path);

}  // namespace tovarn
