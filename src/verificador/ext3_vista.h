// What the EXT3 checks read of a partition, held compactly for one verification.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "registros/ext3_layout.h"
#include "verificador/arbol.h"
#include "verificador/informe.h"
#include "verificador/lectura.h"

namespace tovarn::verificacion {

enum class TipoInodo : unsigned char { kVacio, kCarpeta, kArchivo, kOtro };

// One inode's fields; a pointer that lies outside its region has been reported and
// reads 0 here, so that nothing follows it.
struct InodoVista {
  long long tam = 0;
  std::int32_t iblock = 0;
  std::array<std::int32_t, 4> bloques{};
  TipoInodo tipo = TipoInodo::kVacio;
};

struct Ext3Vista {
  Ext3Layout l;
  std::vector<unsigned char> mapa_inodos;   // raw bitmap bytes, [k - 1]
  std::vector<unsigned char> mapa_bloques;  // raw bitmap bytes, [k - 1]
  std::vector<InodoVista> inodos;           // [k - 1]
  std::vector<std::int32_t> predecesor;     // [k]: the inode naming k as continuation
  Piezas piezas{0};                         // the pieces of the blocks in-use inodes own

  bool en_uso(long long k) const { return mapa_inodos[static_cast<std::size_t>(k - 1)] != 0; }
  const InodoVista& inodo(long long k) const { return inodos[static_cast<std::size_t>(k - 1)]; }
  std::string_view pieza(long long b) const { return piezas.pieza(b); }
};

// Walks the folder tree from the root: every line of every folder content, every entry
// and every content's length, each in-use inode reached exactly once (continuation
// inodes through their chains). Returns the tree's folders and files.
Arbol recorrer_arbol_ext3(const Ext3Vista& v, Informe& inf);

}  // namespace tovarn::verificacion
