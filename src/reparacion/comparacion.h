// Comparing entries of the trees a repair reads: whether one is legible whole, and
// whether two hold the same.
#pragma once

#include "reparacion/arbol.h"

namespace tovarn::reparacion {

// Whether the entry and everything below it is legible, and no folder damaged.
bool legible_entero(const Nodo& n);

// Whether two entries hold the same: kind, a file's content, a folder's entries by name
// (in any order), every one legible and no folder damaged.
bool iguales(const Nodo& a, const Nodo& b);

}  // namespace tovarn::reparacion
