// Walking the storage of one content: an inode's direct blocks, then its chain of
// continuation inodes. Reading and releasing follow the same rule: block 1 always,
// blocks 2 to 4 up to the first "0", and the continuation only when block 4 is there.
#pragma once

#include <string>
#include <vector>

#include "ext3/particion.h"

namespace tovarn {

struct CadenaExt3 {
  std::string texto;                      // the whole content, pieces in order
  std::vector<long long> bloques;         // every block met, in order
  std::vector<long long> continuaciones;  // every continuation inode met, in order
};

enum class Lectura {
  kNumeros,  // only the numbers: no block is read
  kTexto,    // the text too
  kMostrar,  // the text, showing every block right after it is read and every
             // continuation inode before its blocks
};

// Every block and continuation number is checked before it is followed; a chain that
// comes back to an inode it met is damage.
CadenaExt3 recorrer_cadena(ParticionExt3& particion, const Inodo& inodo,
                           Lectura lectura = Lectura::kTexto);

}  // namespace tovarn
