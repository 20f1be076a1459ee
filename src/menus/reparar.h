// The "--reparar NOMBRE" command: a disk checked and repaired, each repair printed.
#pragma once

#include <string>

#include "consola/consola.h"
#include "imagen/imagen.h"

namespace tovarn {

// Exit statuses of a repair: the disk is sound (as found or repaired), it could not be
// made sound, or it could not be repaired at all (what --verificar cannot verify, and an
// image that cannot be written).
inline constexpr int kReparacionSana = 0;
inline constexpr int kReparacionIncompleta = 1;
inline constexpr int kReparacionImposible = 2;

// Checks and repairs disk `nombre` of the store through `entorno`, printing one line per
// repair as it is worked out and then one summary line: what was written, or why
// nothing was. Returns one of the statuses above.
int reparar_en_consola(const std::string& nombre, Consola& consola, EntornoImagenes& entorno);
// The same on the real files of the working directory.
int reparar_en_consola(const std::string& nombre, Consola& consola);

}  // namespace tovarn
