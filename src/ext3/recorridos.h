// Read-only walks over the active EXT3 partition: recursive listing, search, path trace.
#pragma once

#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

void EXT3listar_recursivo(Contexto& ctx, std::string_view ruta, long long inodo,
                          const Disco& disco);
// kind 1 folder, 0 file; recurse 1 searches, 0 only probes the kind. Returns 1 when the
// inode is a folder.
int EXT3buscar_carpeta_folder(Contexto& ctx, std::string_view ruta, long long inodo,
                              std::string_view nombre, int tipo, int recursivo, const Disco& disco);
void EXT3ruta_inodos_bloques(Contexto& ctx, std::string_view ruta, long long inodo,
                             std::string_view path, const Disco& disco);

}  // namespace tovarn
