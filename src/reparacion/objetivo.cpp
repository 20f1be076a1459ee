// The entries a change names, as they are to be: after it, or as they were before it.
#include "reparacion/objetivo.h"

#include <vector>

#include "reparacion/comparacion.h"

namespace tovarn::reparacion {

namespace {

// Folders and illegible nodes come out as null, the same as a missing entry, so the chain of
// sources in `terminado` can move on to the next one with a single null test.
const Nodo* archivo_legible(const Nodo* n) {
  return n != nullptr && n->legible && !n->carpeta ? n : nullptr;
}

// Sets only the name and contents, so a file rebuilt for a rename carries over no record numbers
// or blocks from the tree it was found in.
Nodo archivo(const std::string& nombre, const std::string& contenido) {
  Nodo n;
  n.nombre = nombre;
  n.contenido = contenido;
  return n;
}

}  // namespace

bool tiene_carpeta(const ArbolParticion& arbol, const Cambio& c) {
  const Nodo* f = arbol.raiz.buscar(c.carpeta);
  return f != nullptr && f->carpeta && f->legible;
}

const Nodo* entrada_nombrada(const ArbolParticion& arbol, const Cambio& c,
                             const std::string& nombre) {
  const Nodo* f = arbol.raiz.buscar(c.carpeta);
  if (f == nullptr || !f->carpeta || !f->legible) return nullptr;
  return f->hijo(nombre);
}

std::optional<Objetivo> terminado(const Cambio& c, const ArbolParticion* antes,
                                  const ArbolParticion& otro) {
  Objetivo o;
  switch (c.tipo) {
    case Tipo::kCrearCarpeta: {
      Nodo n;
      n.nombre = c.nombre;
      n.carpeta = true;
      o[c.nombre] = n;
      return o;
    }
    case Tipo::kCrearArchivo:
    case Tipo::kEditar:
      // Without the contents kept whole in the record there is nothing to write, so finishing is
      // given up.
      if (!c.contenido) return std::nullopt;
      o[c.nombre] = archivo(c.nombre, *c.contenido);
      return o;
    case Tipo::kEliminarCarpeta:
    case Tipo::kEliminarArchivo:
      // An empty value under a key means the entry must not exist; returning nullopt instead means
      // the outcome is not known.
      o[c.nombre] = std::nullopt;
      return o;
    case Tipo::kRenombrar: {
      const Nodo* fuente = nullptr;
      if (antes != nullptr) fuente = archivo_legible(entrada_nombrada(*antes, c, c.nombre));
      // On `otro` the rename may or may not have taken place. Renaming a to b, the file is sought
      // there as a, then as b, and its contents serve either way.
      if (fuente == nullptr) fuente = archivo_legible(entrada_nombrada(otro, c, c.nombre));
      if (fuente == nullptr) fuente = archivo_legible(entrada_nombrada(otro, c, c.nuevo));
      if (fuente == nullptr) return std::nullopt;
      o[c.nombre] = std::nullopt;
      // Assigned after the old name is emptied, so if both names were equal the file would stay.
      o[c.nuevo] = archivo(c.nuevo, fuente->contenido);
      return o;
    }
  }
  return std::nullopt;
}

std::optional<Objetivo> previo(const Cambio& c, const ArbolParticion& antes) {
  Objetivo o;
  if (!tiene_carpeta(antes, c)) {
    // In a folder that is missing or illegible, a creation is taken to start from no entry. The
    // other changes need an entry that existed, and this tree cannot supply it.
    if (c.tipo != Tipo::kCrearCarpeta && c.tipo != Tipo::kCrearArchivo) return std::nullopt;
    o[c.nombre] = std::nullopt;
    return o;
  }
  std::vector<std::string> nombres{c.nombre};
  if (c.tipo == Tipo::kRenombrar) nombres.push_back(c.nuevo);
  for (const std::string& n : nombres) {
    const Nodo* e = entrada_nombrada(antes, c, n);
    // An entry read only in part could not be put back faithfully, so one such entry makes the
    // whole answer unknown.
    if (e != nullptr && !legible_entero(*e)) return std::nullopt;
    o[n] = e != nullptr ? std::optional<Nodo>(*e) : std::nullopt;
  }
  return o;
}

std::optional<Objetivo> como_esta(const Cambio& c, const ArbolParticion& arbol) {
  // Checked first because `previo` answers a creation in a missing folder with "no entry", which
  // here would pass for a real state.
  if (!tiene_carpeta(arbol, c)) return std::nullopt;
  return previo(c, arbol);
}

}  // namespace tovarn::reparacion
