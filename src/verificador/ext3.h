// Verifying an EXT3 partition.
#pragma once

#include <optional>

#include "imagen/imagen.h"
#include "verificador/arbol.h"
#include "verificador/informe.h"

namespace tovarn::verificacion {

// Checks the EXT3 partition at absolute `inicio`, laid out for `tamano` bytes: the
// superblock against n, both bitmaps against the inodes and blocks in use, every inode
// in use with its blocks and continuation chain, the free counters and next-free
// fields, the folder tree from the root, and the journal. Reads only. Returns the tree
// for the mirror comparison; nullopt when the partition has no room for any inode.
std::optional<Arbol> verificar_ext3(Imagen& img, long long inicio, long long tamano, Informe& inf);

}  // namespace tovarn::verificacion
