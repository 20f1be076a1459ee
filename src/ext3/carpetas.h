// Folder maintenance: rewriting a folder content, creating entries, the name check.
#pragma once

#include <optional>
#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// Writes a folder's new content under the same inode, reusing its blocks and growing or
// shrinking its storage (continuation chain included).
void EXT3actualiza(Contexto& ctx, std::string_view contenido, std::string_view tipo,
                   long long inodo, int selector, const Disco& disco);
void EXT3_crear_carpeta(Contexto& ctx, std::string_view nombre, long long padre, int selector,
                        const Disco& disco);
void EXT3_crear_archivo(Contexto& ctx, std::string_view nombre, std::string_view contenido,
                        long long padre, int selector, const Disco& disco);
// 1 when folder `inodo` of the active partition has an entry called `nombre` ("." and
// ".." included): prints the in-use message per match and pauses. Else 0, silent.
int EXT3repetido_carpeta_folder(Contexto& ctx, long long inodo, std::string_view nombre,
                                const Disco& disco);

// The inode number of the entry called `nombre` (lines 3 on; "." and ".." are never
// matched) in folder `carpeta` of the selected partition, or nullopt.
std::optional<long long> EXT3buscar_entrada(Contexto& ctx, long long carpeta,
                                            std::string_view nombre, int selector,
                                            const Disco& disco);

}  // namespace tovarn
