// Checking and repairing a whole disk, as a file-system check does.
//
// The verifier looks at the disk first, as it looks at any (read only, under a shared
// hold): a sound disk is left untouched. Otherwise the disk is held exclusively, checked
// again, and the repair worked out on an image laid over the disk's (EntornoSuperpuesto),
// in this order:
//  1. an interrupted change is finished or undone, as `recuperar_cambio` does;
//  2. each journal keeps the records it can read, in order from slot 1, marked done;
//     a record cut halfway or of no known operation is dropped, a free slot blanked;
//  3. the tree to keep is chosen: the active partition's when it reads whole, else the
//     mirror's when that one does, else the two joined (each entry from the active
//     partition where it reads, else from the mirror), an entry neither can read being
//     dropped with a line of its own;
//  4. each partition is brought to that tree: the entries that differ from it, or
//     cannot be read, taken out, the partition counted again (`recontar`: bitmaps,
//     counters, next-free fields, and every record nothing names freed), and what it
//     lacks put in. A partition whose first record or root cannot be read is laid out
//     anew first (the FAT user and password, and its readable journal records, kept).
// The result is checked with the verifier, and only a sound result is written to the
// disk; a failure writes nothing. A repair adds no journal record.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "imagen/imagen.h"
#include "verificador/verificador.h"

namespace tovarn::reparacion {

struct Reparacion {
  enum class Resultado {
    kSano,           // the verifier found nothing: nothing written
    kReparado,       // repaired, found sound and written
    kSinReparar,     // it could not be made sound: nothing written; `quedan` says why
    kNoEscribible,   // sound, but writing it to the disk failed (`motivo`): part of it
                     // may have been written
    kSoloLectura,    // the image can be read but not opened for writing: nothing done
    kNoVerificable,  // `verificacion` says why (a bad name, no image, not a disk, in
                     // use elsewhere, unreadable): nothing done
  };
  Resultado resultado = Resultado::kSano;
  // The first check: its verdict, and the problems it found.
  Verificacion verificacion;
  long long arreglos = 0;        // repair lines handed over
  long long bytes_escritos = 0;  // bytes written to the disk (or meant to, on kNoEscribible)
  // What the verifier still finds after the repair (kSinReparar), or why the repair
  // could not be worked out.
  std::vector<std::string> quedan;
  std::string motivo;
};

// Receives one line of the repair (a repair made, an entry dropped), without its line end.
using AlReparar = std::function<void(std::string_view linea)>;

// Checks and repairs disk `nombre` of the store (the image "sistema/" + nombre) through
// `entorno`, handing each repair's line to `al_reparar` as it is worked out; what the
// repair puts in is dated `fecha`. Never opens through a symbolic link; never throws
// DiscoDanado.
Reparacion reparar_disco(const std::string& nombre, EntornoImagenes& entorno,
                         std::string_view fecha, const AlReparar& al_reparar);

}  // namespace tovarn::reparacion
