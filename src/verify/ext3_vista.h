// What the EXT3 checks read of a partition, held compactly for one verification.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "ext3/layout.h"
#include "verify/arbol.h"
#include "verify/informe.h"

namespace tovarn::verificacion {

enum class TipoInodo : unsigned char { kVacio, kCarpeta, kArchivo, kOtro };

// One inode's fields; a pointer that lies outside its region has been reported and
// reads 0 here, so that nothing follows it.
struct InodoVista {
  long long tam = 0;
  long long iblock = 0;
  std::array<long long, 4> bloques{};
  TipoInodo tipo = TipoInodo::kVacio;
};

struct Ext3Vista {
  Ext3Layout l;
  std::vector<unsigned char> mapa_inodos;   // raw bitmap bytes, [k - 1]
  std::vector<unsigned char> mapa_bloques;  // raw bitmap bytes, [k - 1]
  std::vector<InodoVista> inodos;           // [k - 1]
  std::vector<long long> predecesor;        // [k]: the inode naming k as continuation
  std::vector<unsigned char> piezas;        // 64 bytes per block, [(k - 1) * 64]
  std::vector<unsigned char> largo;         // each block's piece length, [k - 1]

  bool en_uso(long long k) const { return mapa_inodos[static_cast<std::size_t>(k - 1)] != 0; }
  const InodoVista& inodo(long long k) const { return inodos[static_cast<std::size_t>(k - 1)]; }
  std::string_view pieza(long long b) const {
    return {reinterpret_cast<const char*>(piezas.data()) + (b - 1) * 64,
            largo[static_cast<std::size_t>(b - 1)]};
  }
};

// Walks the folder tree from the root: every line of every folder content, every entry
// and every content's length, each in-use inode reached exactly once (continuation
// inodes through their chains). Returns the tree's folders and files.
Arbol recorrer_arbol_ext3(const Ext3Vista& v, Informe& inf);

}  // namespace tovarn::verificacion
