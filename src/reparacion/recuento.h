// Counting a partition again from its tree, as a file-system check does.
#pragma once

#include "disco/disco_abierto.h"
#include "reparacion/arbol.h"

namespace tovarn::reparacion {

// Makes the partition on that side agree with `arbol`, its tree as leer_arbol read it:
// what the tree uses is in use and nothing else. An entry that is not legible keeps
// only its own record (EXT3 its inode, FAT its table record; a FAT folder's entries are
// not reached): it is to be taken out, and a recount after that frees the record too.
//  - EXT3: both bitmaps rewritten from the inodes and blocks the tree reaches; every
//    block it does not reach written free; `inodos_libres`, `bloques_libres` and both
//    next-free fields from the bitmaps.
//  - FAT: every table record the tree does not hold, and every data record no chain of
//    it holds, written free; the used and free counters and next-free fields from them.
//  - Both: the journal counters from the slots in use from slot 1 (EXT3 `logs_libres`;
//    FAT `logs_usados`, `logs_libres`, `siguiente_log_libre`); a free slot that is not
//    blank (a record's clearing cut) written blank.
// Only what differs is written.
void recontar(DiscoAbierto& disco, Lado lado, const ArbolParticion& arbol);

// Only the journal part of `recontar`: the counters from the slots in use, a free slot
// that is not blank written blank. Nothing else of the partition is read or written.
void recontar_bitacora(DiscoAbierto& disco, Lado lado);

}  // namespace tovarn::reparacion
