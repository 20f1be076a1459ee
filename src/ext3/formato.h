// The EXT3 formatter.
#pragma once

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// Lays out an EXT3 partition of `tamano` bytes at absolute offset `inicio`: superblock,
// bitmaps (root inode and root block in use), inode 1 the root folder ". 1\n.. 1\n",
// free inodes 2..n, free blocks, an empty journal; adds 1 to the header's
// `particiones`; prints "Particion ext3 creada exitosamente!". Returns the bytes used,
// n * 1440 + 185. Writes in large sequential runs.
long long ext(Contexto& ctx, long long tamano, long long inicio, const Disco& disco);

}  // namespace tovarn
