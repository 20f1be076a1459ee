// The FAT formatter with its protection dialogue.
#pragma once

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// Lays out a FAT partition of `tamano` bytes at absolute offset `inicio`: asks
// "Desea proteger el sistema con contraseña?" (user and password of 1 to 51 bytes, the
// password unechoed on a terminal), writes the boot, n free table records, n free data
// records and an empty journal, adds 1 to the header's `particiones`, prints
// "Particion FAT creada exitosamente!" and returns the bytes used, n * 1471 + 345.
long long fat(Contexto& ctx, long long tamano, long long inicio, const Disco& disco);

}  // namespace tovarn
