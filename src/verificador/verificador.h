// The disk verifier: checks a disk image of the store without changing it.
//
// It opens sistema/NOMBRE read-only under a shared lock, checks the header and the
// boot record, each file system (EXT3 and FAT with their journals) and that the mirror
// holds what the active partition holds, and prints one line per problem found and
// then a summary line. Every number read from the image is checked before it is
// followed and every walk is bounded, so a damaged image can neither crash it nor
// make it loop.
#pragma once

#include <string>

#include "consola/consola.h"
#include "imagen/imagen.h"

namespace tovarn {

// Exit statuses of a verification.
inline constexpr int kVerificacionSana = 0;
inline constexpr int kVerificacionConProblemas = 1;
// The image cannot be read, is not a disk image, or is in use by another process.
inline constexpr int kVerificacionImposible = 2;

// Verifies disk `nombre` of the store (the image "sistema/" + nombre) through `entorno`;
// returns one of the statuses above.
int verificar_disco(const std::string& nombre, Consola& consola, EntornoImagenes& entorno);
// The same on the real files of the working directory.
int verificar_disco(const std::string& nombre, Consola& consola);

}  // namespace tovarn
