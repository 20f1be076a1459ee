// Working out a recovery on the disk laid over the real one: deciding from the journals'
// marks whether the interrupted change is finished or undone, doing it, and naming the
// ranges that are to reach the real disk last.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "disco/disco_abierto.h"
#include "reparacion/recuperacion.h"

namespace tovarn::reparacion {

// The ranges (offset, length) to be written last, in this order: the journal marks.
using Marcas = std::vector<std::pair<long long, long long>>;

struct Plan {
  Recuperacion::Resultado resultado = Recuperacion::Resultado::kNada;
  std::string cambio;  // as Recuperacion::cambio
  Marcas marcas;
};

// Finishes or undoes, on `disco` (opened on the laid-over image), the change the marked
// records name, then counts both partitions again:
//  - the active record whole: finished on both partitions where the record, with the
//    trees, gives the change's data (the active record then reads "1", and so does the
//    mirror's where it has one or the mirror holds the change's entry, written whole
//    from the active one where it is missing or cut); else undone on both from the
//    mirror, which the change had not touched (both records cleared);
//  - only the mirror's record whole: finished on the mirror, from the active partition
//    where its last record reads "1" for the same change, else from the record and the
//    mirror's tree (its record then reads "1"; a cut active record is cleared);
//  - no record whole (the stop came while one was written): the records cleared.
// Where the change's record has no date, `fecha_hoy` dates what is stamped. kNada, with
// nothing read but the journals' last records, when no record is marked. Falla when the
// records cannot be made sense of or the change can be neither finished nor undone;
// DiscoDanado when a read fails.
Plan recuperar_en(DiscoAbierto& disco, const std::string& fecha_hoy);

}  // namespace tovarn::reparacion
