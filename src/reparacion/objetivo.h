// The entries an interrupted change names, as they are to be once it is recovered:
// after the change (finishing it) or before it (undoing it), worked out from the trees
// of the partitions.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "reparacion/arbol.h"
#include "reparacion/marcas.h"

namespace tovarn::reparacion {

// What each entry the change names is to be afterwards: nullopt for none.
using Objetivo = std::map<std::string, std::optional<Nodo>>;

// Whether the tree holds the change's folder, legible.
bool tiene_carpeta(const ArbolParticion& arbol, const Cambio& c);

// The entry `nombre` of the change's folder in the tree; null when there is none or the
// folder is missing or not legible.
const Nodo* entrada_nombrada(const ArbolParticion& arbol, const Cambio& c,
                             const std::string& nombre);

// The entries after the change, from what `antes` (the untouched partition) holds, or
// what `otro` (a partition the change may have begun) still shows where `antes` lacks
// the folder. nullopt when the change cannot be finished from what is known.
std::optional<Objetivo> terminado(const Cambio& c, const ArbolParticion* antes,
                                  const ArbolParticion& otro);

// The entries before the change, from the untouched partition; nullopt when it does not
// tell them (it lacks the folder, and the change does not start from nothing there).
std::optional<Objetivo> previo(const Cambio& c, const ArbolParticion& antes);

// The same entries as they stand on a partition that holds the change complete; nullopt
// when it lacks the folder or an entry is not legible whole.
std::optional<Objetivo> como_esta(const Cambio& c, const ArbolParticion& arbol);

}  // namespace tovarn::reparacion
