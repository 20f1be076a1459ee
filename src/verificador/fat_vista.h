// What the FAT tree check needs of a partition's table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verificador/arbol.h"
#include "verificador/informe.h"

namespace tovarn::verificacion {

// A used table record of a known type and a depth inside 1..999.
struct TablaEnUso {
  long long k = 0;  // its record number
  std::string nombre;
  std::string padre;
  bool carpeta = false;
  long long nivel = 0;
  long long primer = 0;    // a file's first data record; 0 when outside the region
  long long longitud = 0;  // a file's content, as its chain holds it
  std::uint64_t huella = 0;
};

// Places every entry under the folder one level up that its `padre` names (the top
// level: `nivel` 1 and an empty `padre`), reports entries that have no such folder,
// names used twice in one folder, and folders of one name at one depth, which share
// their entries. `entradas` is in record order. Returns the tree's folders and files.
Arbol construir_arbol_fat(const std::vector<TablaEnUso>& entradas, Informe& inf);

}  // namespace tovarn::verificacion
