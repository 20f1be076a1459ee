// Reading a FAT partition's tree tolerantly: the table scanned once, each entry read on
// its own, its damage noted.
#pragma once

#include "disco/disco_abierto.h"
#include "reparacion/arbol.h"

namespace tovarn::reparacion {

// The tree of the FAT partition on that side of the open disk: the table's records in
// use filed by folder (level and parent's name), each folder's entries read from there.
// An entry is not legible when its name is not valid or repeated in its folder, its
// type does not match its kind, a second folder of its name stands on its level, or a
// file's chain leaves the data region, loops, meets a free record or one another chain
// holds, or has a record with another id or not full before its last. DiscoDanado only
// when the partition cannot be opened or its table cannot be read.
ArbolParticion leer_arbol_fat(DiscoAbierto& disco, Lado lado);

}  // namespace tovarn::reparacion
