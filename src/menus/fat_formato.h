// Formatting a FAT partition from the partition dialogues: the protection questions,
// then the formatter.
#pragma once

#include "disco/disco_abierto.h"
#include "menus/contexto.h"

namespace tovarn {

// Lays out a FAT partition of `tamano` bytes at absolute offset `inicio` of the open
// disk, its root named after the disk (DiscoDanado, before any question, when it does
// not fit): asks "Desea proteger
// el sistema con contraseña?" (user and password of 1 to 51 bytes, the password
// unechoed on a terminal), formats (see formatear_fat) with the date taken once the
// answers are in, prints "Particion FAT creada exitosamente!" and returns the bytes
// used, n * 1471 + 345.
long long fat(Contexto& ctx, DiscoAbierto& abierto, long long tamano, long long inicio);

}  // namespace tovarn
