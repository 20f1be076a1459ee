// Walking the storage of one content: an inode's direct blocks, then its chain of
// continuation inodes. Reading and releasing follow the same rule: block 1 always,
// blocks 2 to 4 up to the first "0", and the continuation only when block 4 is there.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "ext3/particion.h"
#include "ext3/piezas.h"

namespace tovarn {

struct CadenaExt3 {
  std::string texto;                      // the whole content, pieces in order
  std::vector<long long> bloques;         // every block met, in order
  std::vector<long long> continuaciones;  // every continuation inode met, in order
};

enum class Lectura {
  kNumeros,  // only the numbers: no block is read
  kTexto,    // the text too
};

// Every block and continuation number is checked before it is followed; a chain that
// comes back to an inode it met is damage.
CadenaExt3 recorrer_cadena(ParticionExt3& particion, const Inodo& inodo,
                           Lectura lectura = Lectura::kTexto);

// What a walk that shows a content hands out as it goes: every block right after it is
// read, and every continuation inode before its blocks.
struct VisorCadena {
  std::function<void(long long numero, const Bloque& bloque)> bloque;
  std::function<void(const Inodo& inodo)> inodo;
};
// The whole content, walked as recorrer_cadena does, shown to `visor` as it is read.
std::string mostrar_cadena(ParticionExt3& particion, const Inodo& inodo, const VisorCadena& visor);

// The whole content held under the inode, walked and checked as recorrer_cadena does.
std::string texto_de(ParticionExt3& particion, const Inodo& inodo);

// The continuation inodes one walk has met, to tell a chain that loops. Chains are
// short: a few numbers are searched in place, a long chain goes to a set.
class VistasCadena {
 public:
  // False when k was met before.
  bool nueva(long long k);

 private:
  static constexpr std::size_t kPocas = 32;
  std::vector<long long> pocas_;
  std::unordered_set<long long> muchas_;
};

// The walk itself: `al_bloque(b)` for every block number in order, after it is checked;
// `al_inodo(k, ino)` for every continuation inode, checked, read and new to the walk,
// before its blocks.
template <class AlBloque, class AlInodo>
void recorrer_numeros(ParticionExt3& particion, const Inodo& inodo, AlBloque&& al_bloque,
                      AlInodo&& al_inodo) {
  VistasCadena vistas;
  Inodo actual = inodo;
  for (;;) {
    for (int k = 0; k < kBloquesPorInodo; ++k) {
      long long b = bloque_directo(actual, k);
      if (k > 0 && b == 0) return;
      particion.layout().comprobar_bloque(b);
      al_bloque(b);
    }
    long long siguiente = actual.numero(Inodo::i_Iblock);
    if (siguiente == 0) return;
    particion.layout().comprobar_inodo(siguiente);
    if (!vistas.nueva(siguiente)) {
      throw DiscoDanado("cadena de continuacion en bucle en el inodo " + std::to_string(siguiente));
    }
    actual = particion.inodo(siguiente);
    al_inodo(siguiente, actual);
  }
}

}  // namespace tovarn
