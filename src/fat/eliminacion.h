// Releasing a table entry with everything below it, planned whole before any write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fat/particion.h"

namespace tovarn::fat_interno {

struct PlanBorrado {
  std::vector<long long> tablas;   // table records to free
  std::vector<long long> datos;    // data records to free
  std::vector<std::string> rutas;  // each released entry's path, in release order
};

// What releasing entry `numero` (named `nombre`, its children at depth `nivel_hijos`,
// shown under `path`) releases: a file's chain; a folder's entries (the used records of
// depth `nivel_hijos` filed under `nombre`), each folder's own entries before it, in
// record order, the entry itself last. Every number is checked; an entry that is its
// own descendant, a chain that loops, leaves the region or is shared, and counters that
// cannot give the records back throw DiscoDanado. Nothing is written.
PlanBorrado planear_borrado(ParticionFat& p, std::string_view path, long long nivel_hijos,
                            long long numero, std::string_view nombre);

// Writes the plan: its records free, the boot's counters and next-free fields.
void aplicar_borrado(ParticionFat& p, const PlanBorrado& plan);

}  // namespace tovarn::fat_interno
