// Making a partition's entries of a change's folder what a target says; counting every
// partition again.
#include "reparacion/ajuste.h"

#include "reparacion/arbol.h"
#include "reparacion/comparacion.h"
#include "reparacion/entradas.h"
#include "reparacion/recuento.h"

namespace tovarn::reparacion {

void ajustar(DiscoAbierto& disco, Lado lado, const Cambio& c, Objetivo o, const std::string& fecha,
             bool reescrito) {
  ArbolParticion arbol = leer_arbol(disco, lado);
  if (!tiene_carpeta(arbol, c)) return;
  recontar(disco, lado, arbol);
  const Nodo* f = arbol.raiz.buscar(c.carpeta);
  if (reescrito && !f->danado) {
    // A rewrite of the folder's lines cut where the storage still matches can leave a
    // line shifted into a name or a number that reads well: the folder then names an
    // entry the other partition lacks where the other names one it lacks, or an entry
    // both name differs or cannot be read, none of them named by the change. Its
    // listing is not trusted then: it is made the other partition's, plus or minus the
    // change, each entry that matches kept as it is (an entry only it listed is lost
    // with the rewrite).
    ArbolParticion otro = leer_arbol(disco, lado == Lado::kActiva ? Lado::kEspejo : Lado::kActiva);
    const Nodo* g = otro.raiz.buscar(c.carpeta);
    if (g != nullptr && g->carpeta && g->legible && !g->danado) {
      auto solo = [&](const Nodo& x, const Nodo& y) {
        for (const Nodo& h : x.hijos) {
          if (o.count(h.nombre) == 0 && y.hijo(h.nombre) == nullptr) return true;
        }
        return false;
      };
      // A line whose number was shifted: an entry the change does not name that cannot
      // be read, or that holds what the other partition holds under another name, where
      // both list its own name holding something else.
      bool distinto = false;
      for (const Nodo& h : f->hijos) {
        if (o.count(h.nombre) != 0) continue;
        if (!h.legible) distinto = true;
        const Nodo* otra = g->hijo(h.nombre);
        if (otra == nullptr || iguales(h, *otra)) continue;
        for (const Nodo& x : g->hijos) {
          if (x.nombre != h.nombre && o.count(x.nombre) == 0 && iguales(h, x)) distinto = true;
        }
      }
      if (distinto || (solo(*f, *g) && solo(*g, *f))) {
        for (const Nodo& h : g->hijos) {
          if (o.count(h.nombre) == 0) o[h.nombre] = h;
        }
        for (const Nodo& h : f->hijos) {
          if (o.count(h.nombre) == 0) o[h.nombre] = std::nullopt;
        }
      }
    }
  }
  if (f->danado) {
    // The folder's content was being written when the stop came: the lines it lost are
    // the other partition's entries of the folder, which the change does not name.
    ArbolParticion otro = leer_arbol(disco, lado == Lado::kActiva ? Lado::kEspejo : Lado::kActiva);
    const Nodo* g = otro.raiz.buscar(c.carpeta);
    if (g == nullptr || !g->carpeta || !g->legible || g->danado) {
      throw Falla("la carpeta del cambio no se puede leer en ninguna particion");
    }
    for (const Nodo& h : g->hijos) {
      if (o.count(h.nombre) == 0) o[h.nombre] = h;
    }
    for (const Nodo& h : f->hijos) {
      if (o.count(h.nombre) == 0) o[h.nombre] = std::nullopt;
    }
    rehacer_carpeta(disco, lado, *f, fecha);
    arbol = leer_arbol(disco, lado);
    recontar(disco, lado, arbol);
  }
  bool quitado = false;
  for (const auto& [nombre, quiero] : o) {
    const Nodo* hay = entrada_nombrada(arbol, c, nombre);
    if (hay == nullptr) continue;
    if (quiero && iguales(*hay, *quiero)) continue;
    quitar_entrada(disco, lado, c.carpeta, nombre, fecha);
    quitado = true;
  }
  if (quitado) {
    arbol = leer_arbol(disco, lado);
    recontar(disco, lado, arbol);
  }
  for (const auto& [nombre, quiero] : o) {
    if (!quiero || entrada_nombrada(arbol, c, nombre) != nullptr) continue;
    poner_entrada(disco, lado, c.carpeta, *quiero, fecha);
  }
}

void recontar_todo(DiscoAbierto& disco) {
  for (Lado lado : {Lado::kActiva, Lado::kEspejo}) {
    ArbolParticion arbol = leer_arbol(disco, lado);
    if (!arbol.problemas.empty()) throw Falla(arbol.problemas.front());
    recontar(disco, lado, arbol);
  }
}

}  // namespace tovarn::reparacion
