// Making a partition hold what a recovery wants: the entries of the change's folder as
// a target says, and every partition counted again.
#pragma once

#include <stdexcept>
#include <string>

#include "disco/disco_abierto.h"
#include "reparacion/marcas.h"
#include "reparacion/objetivo.h"

namespace tovarn::reparacion {

// A recovery that cannot be made: what the disk holds cannot be made sense of, or it
// lacks what finishing or undoing needs. Nothing reaches the disk then.
class Falla : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Makes the entries of the change's folder on that side what `o` says: an entry that
// differs (or is not legible) is taken out, the partition counted again, and what is
// missing put in, each dated `fecha`. A side without the folder is left alone. A folder
// whose content was being rewritten (damaged) is first written anew with the other
// partition's entries the change does not name; Falla when that partition does not
// hold the folder legible either. `reescrito` says the marks tell that side may be
// half-changed: a listing there that names an entry the other partition lacks while
// lacking one the other names (neither named by the change) is taken as a cut rewrite
// too, and made the other partition's plus or minus the change. DiscoDanado when a
// read or a creation fails.
void ajustar(DiscoAbierto& disco, Lado lado, const Cambio& c, Objetivo o, const std::string& fecha,
             bool reescrito = false);

// Every partition counted again from its tree (recontar), which must be legible whole:
// Falla, with the first entry that is not, otherwise.
void recontar_todo(DiscoAbierto& disco);

}  // namespace tovarn::reparacion
