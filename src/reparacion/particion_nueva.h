// Laying a partition out anew, as its formatter does, keeping what it must of the old one.
#pragma once

#include <functional>
#include <string>

#include "disco/disco_abierto.h"

namespace tovarn::reparacion {

// Lays the partition of that side out anew, keeping the FAT user and password and the
// journal's slots, and the disk's header as it was; hands the fix to `arreglo`. Throws
// Falla when the partition cannot be laid out where it is.
void rehacer_particion(DiscoAbierto& d, Lado lado, const std::string& fecha,
                       const std::function<void(const std::string&)>& arreglo);

}  // namespace tovarn::reparacion
