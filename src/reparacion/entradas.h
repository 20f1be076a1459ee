// Taking an entry out of a partition's folder and putting one in, for repairs.
//
// Both work on the partition of one side of the open disk, a folder named by its path
// from the root (names, {} for the root). Taking out works on an entry in any state,
// half-made included: only the folder's listing of it goes (EXT3 its line of the folder
// content, FAT its table record); what the entry occupied is left for `recontar` to free.
// Putting in goes through the file system's own creations, so the partition must be
// counted true first (`recontar`): they take the numbers the next-free fields name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "disco/disco_abierto.h"
#include "reparacion/arbol.h"

namespace tovarn::reparacion {

// Takes the entry `nombre` out of the folder; false when the folder lists none. The
// folder itself must be legible. DiscoDanado when it is not.
bool quitar_entrada(DiscoAbierto& disco, Lado lado, const std::vector<std::string>& carpeta,
                    std::string_view nombre, std::string_view fecha);

// Puts `nodo` (a file with its content, a folder with everything below it; it must be
// legible) into the folder under its name, each creation dated `fecha`. DiscoDanado,
// before that creation writes anything, when the folder is not there, the name is
// taken, or the partition lacks room.
void poner_entrada(DiscoAbierto& disco, Lado lado, const std::vector<std::string>& carpeta,
                   const Nodo& nodo, std::string_view fecha);

// Writes the damaged EXT3 folder `carpeta` (as leer_arbol read it: `danado`, its whole
// lines in `contenido`) anew under its own inode and first block: the inode's other
// blocks and continuation are dropped, then the lines written through the folder
// rewrite, which takes the blocks it needs lowest free first. The partition must be
// counted first (recontar with that tree: the dropped blocks are free then).
void rehacer_carpeta(DiscoAbierto& disco, Lado lado, const Nodo& carpeta, std::string_view fecha);

}  // namespace tovarn::reparacion
