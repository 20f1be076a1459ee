// One pass over a FAT partition's table, read in large chunks: the used entries in
// record order, for the navigator's listings and the mirrored changes' lookups.
#pragma once

#include <functional>

#include "fat/registros.h"
#include "shell/contexto.h"
#include "shell/disco.h"

namespace tovarn {

// Calls `visita` with the number and the record of every used `tabla` of the selected
// partition, in record order, until it returns false. The scan stops, as every table
// scan does, at the table's end or once `tablas_usadas` used records have been seen.
// Nothing is written; `visita` should only look.
void FATrecorrer_tabla(Contexto& ctx, int selector, const Disco& disco,
                       const std::function<bool(long long, const Tabla&)>& visita);

}  // namespace tovarn
