// Mending one partition's journal: the records that read whole kept in order from slot 1,
// each marked done, the slots after them blank.
#pragma once

#include <functional>
#include <string>

#include "disco/disco_abierto.h"
#include "registros/log.h"

namespace tovarn::reparacion {

// Whether every byte of the record is zero.
bool en_blanco(const Log& log);

// Mends that side's journal, handing each fix made to `arreglo`. A journal whose first
// record cannot be read is left alone (its partition is laid out anew later).
void reparar_bitacora(DiscoAbierto& d, Lado lado,
                      const std::function<void(const std::string&)>& arreglo);

}  // namespace tovarn::reparacion
