// A partition's tree: finding its entries by path, and reading it whichever file system
// the partition carries.
#include "reparacion/arbol.h"

#include "disco/mbr.h"
#include "reparacion/arbol_ext3.h"
#include "reparacion/arbol_fat.h"

namespace tovarn::reparacion {

// Scans in stored order and returns the first match, so a later entry repeating a name is not
// reachable this way. The pointer leads into `hijos` and dies when that vector changes or its tree
// is read again.
const Nodo* Nodo::hijo(std::string_view n) const {
  for (const Nodo& h : hijos) {
    if (h.nombre == n) return &h;
  }
  return nullptr;
}

// An empty path gives this node itself. Only the nodes passed through must be legible folders; the
// last one may be a file or unreadable, so callers check it themselves.
const Nodo* Nodo::buscar(const std::vector<std::string>& ruta) const {
  const Nodo* n = this;
  for (const std::string& nombre : ruta) {
    if (!n->carpeta || !n->legible) return nullptr;
    n = n->hijo(nombre);
    if (n == nullptr) return nullptr;
  }
  return n;
}

std::vector<std::string> partir_ruta(std::string_view ruta) {
  std::vector<std::string> nombres;
  std::size_t i = 0;
  while (i < ruta.size()) {
    std::size_t j = ruta.find('/', i);
    if (j == std::string_view::npos) j = ruta.size();
    // Empty pieces are dropped, so "/docs//a/" also gives {"docs", "a"}.
    if (j > i) nombres.emplace_back(ruta.substr(i, j - i));
    i = j + 1;
  }
  return nombres;
}

std::string unir_ruta(const std::string& carpeta, const std::string& nombre) {
  return carpeta.empty() ? "/" + nombre : carpeta + "/" + nombre;
}

ArbolParticion leer_arbol(DiscoAbierto& disco, Lado lado) {
  return disco.particion(lado).sistema == SistemaArchivos::kExt3 ? leer_arbol_ext3(disco, lado)
                                                                 : leer_arbol_fat(disco, lado);
}

}  // namespace tovarn::reparacion
