// Comparing entries of the trees a repair reads.
#include "reparacion/comparacion.h"

namespace tovarn::reparacion {

// Both functions recurse through in-memory trees and stop at the first entry that fails; the disk
// is not read here.
bool legible_entero(const Nodo& n) {
  if (!n.legible || n.danado) return false;
  for (const Nodo& h : n.hijos) {
    if (!legible_entero(h)) return false;
  }
  return true;
}

bool iguales(const Nodo& a, const Nodo& b) {
  if (!a.legible || !b.legible || a.danado || b.danado || a.carpeta != b.carpeta) return false;
  if (!a.carpeta) return a.contenido == b.contenido;
  // With equal counts the one-way lookup is enough, as long as names do not repeat within a
  // folder.
  if (a.hijos.size() != b.hijos.size()) return false;
  for (const Nodo& h : a.hijos) {
    const Nodo* otro = b.hijo(h.nombre);
    if (otro == nullptr || !iguales(h, *otro)) return false;
  }
  return true;
}

}  // namespace tovarn::reparacion
