// Reading an EXT3 partition's tree tolerantly: each inode read on its own, checked
// against how the stores write it, its damage noted.
#pragma once

#include "disco/disco_abierto.h"
#include "reparacion/arbol.h"

namespace tovarn::reparacion {

// The tree of the EXT3 partition on that side of the open disk, from its root inode.
// An entry is not legible when its inode or a number in its chain is out of its region,
// an inode is reached twice or has no kind, its storage is not what the stores write
// (lengths, piece counts, blocks in use), its folder's lines are not well formed, or
// folders nest too deep. A folder whose lines are whole but whose storage does not
// match them is damaged (Nodo::danado) instead. DiscoDanado only when the partition
// cannot be opened or the root cannot be read.
ArbolParticion leer_arbol_ext3(DiscoAbierto& disco, Lado lado);

}  // namespace tovarn::reparacion
