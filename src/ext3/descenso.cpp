// The folder stack of the read-only walks.
#include "ext3/descenso.h"

namespace tovarn {

// Keeps the folders a depth-first walk is inside on an explicit stack. The caller enters a folder,
// then repeats avanzar, entering a subfolder when a line leads to one. Marks indexed by inode
// number catch folders met again, and the path text grows and shrinks with the stack.
Descenso::Descenso(ParticionExt3& particion, std::string_view ruta, bool solo_ancestros)
    : part_(particion),
      solo_ancestros_(solo_ancestros),
      ruta_(ruta),
      marcas_(static_cast<std::size_t>(particion.n()) + 1, 0) {}

Descenso::Marco& Descenso::entrar(long long numero, std::string_view tramo, std::string contenido) {
  part_.layout().comprobar_inodo(numero);
  char& marca = marcas_[static_cast<std::size_t>(numero)];
  if (marca != 0) {
    throw DiscoDanado("la carpeta " + std::to_string(numero) + " aparece dos veces en el arbol");
  }
  marca = 1;
  ruta_ += tramo;
  Marco& m = pila_.emplace_back();
  m.numero = numero;
  m.contenido = std::move(contenido);
  // Split only after the move: the lines are views into the frame's own text.
  m.lineas = partir_lineas(m.contenido);
  m.largo_ruta = ruta_.size();
  return m;
}

bool Descenso::avanzar() {
  while (!pila_.empty()) {
    Marco& m = pila_.back();
    if (m.siguiente < m.lineas.size()) {
      m.linea = m.siguiente++;
      return true;
    }
    if (solo_ancestros_) marcas_[static_cast<std::size_t>(m.numero)] = 0;
    pila_.pop_back();
    // Cuts the path back to the parent's: after "a/" and "b/", length 4 returns to 2.
    if (!pila_.empty()) ruta_.resize(pila_.back().largo_ruta);
  }
  return false;
}

Inodo inodo_de_linea(ParticionExt3& particion, const LineaCarpeta& linea, long long* numero) {
  *numero = leer_numero_campo(linea);
  return particion.inodo(*numero);
}

}  // namespace tovarn
