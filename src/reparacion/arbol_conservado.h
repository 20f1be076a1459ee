// The tree a repair keeps, and bringing both partitions to it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "disco/disco_abierto.h"
#include "reparacion/superposicion.h"

namespace tovarn::reparacion {

// Chooses the tree to keep (a sound partition's, the active one first, else both read
// together) and brings both partitions to it, handing each fix to `arreglo`. `reescrita`
// names a side a marked change may have left half-changed, whose tree is not kept. True
// when a partition was laid out anew. Throws Falla when no tree can be kept.
bool igualar_arboles(DiscoAbierto& d, EntornoSuperpuesto& capa, const std::string& fecha,
                     std::optional<Lado> reescrita,
                     const std::function<void(const std::string&)>& arreglo);

}  // namespace tovarn::reparacion
