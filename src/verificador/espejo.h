// Comparing the EXT3 tree with its FAT mirror.
#pragma once

#include "verificador/arbol.h"
#include "verificador/informe.h"

namespace tovarn::verificacion {

// Reports each difference between the two trees as one line: a folder or file present
// in one only (what lies inside a missing folder is not listed again), an entry that is
// a folder in one and a file in the other, a file whose contents differ.
void comparar_espejo(Arbol ext3, Arbol fat, Informe& inf);

}  // namespace tovarn::verificacion
