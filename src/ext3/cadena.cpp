// The content walk shared by reading, displaying, releasing and measuring.
#include "ext3/cadena.h"

#include <unordered_set>

#include "ext3/contenido.h"
#include "ext3/piezas.h"

namespace tovarn {

CadenaExt3 recorrer_cadena(ParticionExt3& particion, const Inodo& inodo, Lectura lectura) {
  const bool mostrar = lectura == Lectura::kMostrar;
  CadenaExt3 c;
  std::unordered_set<long long> vistas;
  Inodo actual = inodo;
  for (;;) {
    for (int k = 0; k < kBloquesPorInodo; ++k) {
      long long b = bloque_directo(actual, k);
      if (k > 0 && b == 0) return c;
      particion.layout().comprobar_bloque(b);
      c.bloques.push_back(b);
      if (lectura == Lectura::kNumeros) continue;
      Bloque bloque = particion.bloque(b);
      if (mostrar) EXT3_bloque_mostrar_informacion(particion.ctx(), b, bloque);
      c.texto += pieza_de(bloque);
    }
    long long siguiente = actual.numero(Inodo::i_Iblock);
    if (siguiente == 0) return c;
    particion.layout().comprobar_inodo(siguiente);
    if (!vistas.insert(siguiente).second) {
      throw DiscoDanado("cadena de continuacion en bucle en el inodo " + std::to_string(siguiente));
    }
    c.continuaciones.push_back(siguiente);
    actual = particion.inodo(siguiente);
    if (mostrar) EXT3_inodo_mostrar_informacion(particion.ctx(), actual);
  }
}

}  // namespace tovarn
