// The disk verifier: checks a disk image of the store without changing it.
//
// It opens sistema/NOMBRE read-only under a shared lock, checks the header and the
// boot record, each file system (EXT3 and FAT with their journals) and that the mirror
// holds what the active partition holds, hands one line per problem found to its
// caller as it finds it, and returns how the verification ended. Every number read
// from the image is checked before it is followed and every walk is bounded, so a
// damaged image can neither crash it nor make it loop. It prints nothing itself.
#pragma once

#include <string>

#include "imagen/imagen.h"
#include "verificador/informe.h"

namespace tovarn {

// How a verification ended.
enum class Veredicto {
  kSano,            // checked whole, no problem found
  kConProblemas,    // checked, `problemas` problems found (at least one)
  kNombreNoValido,  // `nombre` cannot name a disk of the store
  kNoExiste,        // there is no image sistema/NOMBRE
  kEnUso,           // another process holds the image
  kNoValido,        // not a disk image or cannot be opened; `motivo` says why
  kIlegible,        // reading the image failed partway; `motivo` says why, and the
                    // problems found before may have been handed over
};

struct Verificacion {
  Veredicto veredicto = Veredicto::kSano;
  long long problemas = 0;  // the lines handed over, for kSano and kConProblemas
  std::string motivo;       // for kNoValido and kIlegible
};

// Verifies disk `nombre` of the store (the image "sistema/" + nombre) through `entorno`,
// handing each problem's line (without its line end) to `al_hallar` in the order found.
// Lines are handed over only before a verdict of kConProblemas or kIlegible.
Verificacion verificar_disco(const std::string& nombre, EntornoImagenes& entorno,
                             const verificacion::AlHallar& al_hallar);

// Verifies the image `img`, already open (by a caller that holds the disk), as disk
// `nombre`, as verificar_disco does once it has opened it: kSano, kConProblemas, kNoValido
// or kIlegible. Reads only.
Verificacion verificar_imagen(Imagen& img, const std::string& nombre,
                              const verificacion::AlHallar& al_hallar);

}  // namespace tovarn
