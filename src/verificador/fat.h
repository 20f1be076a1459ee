// Verifying a FAT partition.
#pragma once

#include <optional>
#include <string>

#include "imagen/imagen.h"
#include "verificador/arbol.h"
#include "verificador/informe.h"

namespace tovarn::verificacion {

// Checks the FAT partition at absolute `inicio`, laid out for `tamano` bytes, of the disk
// called `disco`: the boot against n, the used and free counters and next-free fields,
// every table record, every file's chain (in use, ending in "0", owned once, its
// records' `id`), every data record in use in exactly one chain, every entry's `padre`
// a folder one level up, folders of one name at one depth, and the journal. Reads only.
// Returns the tree for the mirror comparison; nullopt when the partition has no room
// for any record.
std::optional<Arbol> verificar_fat(Imagen& img, long long inicio, long long tamano,
                                   const std::string& disco, Informe& inf);

}  // namespace tovarn::verificacion
