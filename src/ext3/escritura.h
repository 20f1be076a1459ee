// Writing, rewriting and releasing EXT3 contents, and the room they need.
#pragma once

#include <string>
#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// Stores a new content under the free inode `siguiente_inodo_libre` (first block
// `siguiente_bloque_libre`, further blocks and continuation inodes lowest free first)
// and returns its number. Callers have checked the room (EXT3hay_espacio*); number 0 is
// never used as an inode or block.
long long EXT3guardar(Contexto& ctx, std::string_view contenido, std::string_view tipo,
                      int selector, const Disco& disco);
// Replaces a file's content, keeping its inode number and first block.
void EXT3editar(Contexto& ctx, std::string_view contenido, long long inodo, int selector,
                const Disco& disco);
// Releases an inode with everything under it (a folder's entries first, depth first);
// with the flag 1 on the active partition prints "%s .. eliminado\n" per item.
void EXT3_delete_all(Contexto& ctx, std::string_view path, long long inodo, int selector, int flag,
                     const Disco& disco);

// Room: the inodes and blocks a content of `longitud` characters occupies.
struct Ext3Espacio {
  long long inodos = 0;
  long long bloques = 0;
};
Ext3Espacio EXT3espacio_contenido(long long longitud);

// True when the selected EXT3 partition has the free inodes and blocks that the change
// needs, the growth of the folder content it causes included. Nothing is written.
//  - creating an entry `nombre` (folder, or file with a content of `longitud`) in folder
//    `carpeta`;
//  - editing file `inodo` to a content of `longitud` (its old content given back);
//  - renaming `viejo` to `nuevo` in folder `carpeta` (the folder content may grow).
bool EXT3hay_espacio_crear(Contexto& ctx, long long carpeta, std::string_view nombre,
                           bool es_carpeta, long long longitud, int selector, const Disco& disco);
bool EXT3hay_espacio_editar(Contexto& ctx, long long inodo, long long longitud, int selector,
                            const Disco& disco);
bool EXT3hay_espacio_renombrar(Contexto& ctx, long long carpeta, std::string_view viejo,
                               std::string_view nuevo, int selector, const Disco& disco);

// EXT3hay_espacio_editar and EXT3editar on a partition already open, so that an edit's
// check and change read the file once: between them nothing may write the partition.
class ParticionExt3;
bool hay_espacio_editar_en(ParticionExt3& particion, long long inodo, long long longitud);
void editar_en(ParticionExt3& particion, std::string_view contenido, long long inodo);

}  // namespace tovarn
