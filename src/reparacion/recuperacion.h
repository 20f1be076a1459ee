// Recovering a mirrored change that a stop interrupted.
//
// A change journals its record on each partition marked as under way (`estado` "2")
// before its first write there, sets the active record to "1" once the active partition
// holds the change, and the mirror's once the mirror does. When a disk opens with a
// marked record, `recuperar_cambio` finishes that change on both partitions, or undoes
// it where finishing is impossible, and closes the marks:
//  - finishing needs the change's data whole: from the active partition when its record
//    reads "1" (it holds the change complete), else from the record itself (a folder's
//    name, a deletion, a rename's names, a content shorter than 509 characters, which
//    the record keeps whole); the untouched partition gives what the change starts
//    from. A finished change's records read "1" (the mirror's written when the stop
//    came before it).
//  - undoing puts back, on the partition the change had begun, what the untouched
//    partition holds; its records are cleared to zeros and the journal counters
//    follow.
// A disk with no mark whose journal counters stand one behind its last record (a stop
// right after an unmarked record of a side that journals several, before its counters)
// has only those counters counted again, and the result says nothing to recover.
// Only the entries the change names are taken out and put in again; then both
// partitions are counted again (recontar), which frees what a half-made step left.
//
// Nothing is written unless the whole recovery succeeds: it is worked out on an image
// laid over the disk's (EntornoSuperpuesto), the result checked with the verifier (no
// finding at all, so both partitions hold the same tree), and only then written to the
// disk, the journal marks last, so that a stop while writing leaves them there and the
// next opening recovers again.
//
// Its parts: reparacion/decision.h decides from the marks and does the work on the
// laid-over image, reparacion/objetivo.h says what the change's entries are to be, and
// reparacion/ajuste.h makes a partition hold them.
#pragma once

#include <string>
#include <string_view>

#include "disco/disco_abierto.h"

namespace tovarn::reparacion {

struct Recuperacion {
  enum class Resultado {
    kNada,         // no record is marked: nothing was read but the journals' last slots
    kCompletado,   // the change was finished
    kDeshecho,     // the change was undone
    kDanado,       // nothing written: `motivo` says what could not be made sense of
    kNoEscribible  // the recovery was sound but writing it to the disk failed
  };
  Resultado resultado = Resultado::kNada;
  // The change, for a line: its operation and its entry's path from the root, as
  // "Crear carpeta /docs/a" (made fit for a line).
  std::string cambio;
  std::string motivo;
};

// Recovers the interrupted change of the open disk, if any. `fecha` dates what the
// recovery stamps where the change's own record gives no date. Never throws DiscoDanado.
Recuperacion recuperar_cambio(DiscoAbierto& disco, std::string_view fecha);

}  // namespace tovarn::reparacion
