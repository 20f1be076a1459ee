// The page's fourth section: the folder tree of each partition, side by side, and for every path
// the records that light up when it is chosen.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mapa/secciones.h"

namespace tovarn::mapa {

namespace {

// The entries of each folder, by name.
std::vector<std::vector<int>> hijos(const ParticionMapa& p) {
  std::vector<std::vector<int>> h(p.entradas.size());
  // Entry 0 is the root, where the walk in `arbol` starts, so its `padre` is not read. Every other
  // `padre` must be a valid index into `entradas`.
  for (std::size_t e = 1; e < p.entradas.size(); ++e) {
    h[static_cast<std::size_t>(p.entradas[e].padre)].push_back(static_cast<int>(e));
  }
  for (auto& lista : h) {
    // The lists hold indices, ordered by the names they point to; entries with equal names come in
    // no fixed order.
    std::sort(lista.begin(), lista.end(), [&](int a, int b) {
      return p.entradas[static_cast<std::size_t>(a)].nombre <
             p.entradas[static_cast<std::size_t>(b)].nombre;
    });
  }
  return h;
}

// Writes one entry and leaves its <li> open, so that `arbol` can nest the children inside before
// closing it. A null `otra` means there is no partition to compare with, and nothing is marked as
// lacking a pair.
void item(const ParticionMapa& p, const Entrada& e, const std::set<std::string>* otra,
          const std::string& otro_sistema, std::string& out) {
  const std::string ruta = texto(e.ruta);
  const bool solo = otra != nullptr && otra->count(e.ruta) == 0;
  out += "<li><a href=\"" + html(enlace(legible(e.ruta))) + "\" data-entrada=\"" + ruta +
         "\" class=\"" + (e.carpeta ? "carpeta" : "archivo") + (e.hallazgo ? " h" : "") +
         (solo ? " solo" : "") + "\">" + texto(e.nombre) + "</a> <small>";
  if (e.registro != 0) {
    out += (p.sistema == "EXT3" ? "inodo " : "tabla ") + std::to_string(e.registro);
  }
  out += "</small>";
  if (solo) out += " <em class=\"solo\">sin par en " + otro_sistema + "</em>";
}

// Needs at least one entry, the root. For a root holding a and b it writes the root's <li>, a
// <ul>, the items a and b each closed in turn, then the </ul></li> of the root.
void arbol(const ParticionMapa& p, const std::set<std::string>* otra,
           const std::string& otro_sistema, std::string& out) {
  const std::vector<std::vector<int>> h = hijos(p);
  out += "<div class=\"arbol\" data-arbol=\"" + p.sistema + "\"><ul>";
  // Depth-first without recursion: a hostile image may nest folders thousands deep.
  struct Paso {
    int e;
    std::size_t siguiente;  // the next of its entries to write
  };
  std::vector<Paso> pila{{0, 0}};
  item(p, p.entradas[0], otra, otro_sistema, out);
  while (!pila.empty()) {
    // This reference dies when push_back below reallocates the stack, so `siguiente` is advanced
    // and the child copied to `e` before the push.
    Paso& paso = pila.back();
    const auto& lista = h[static_cast<std::size_t>(paso.e)];
    // True once per folder, since `siguiente` moves past 0 in this same pass.
    if (paso.siguiente == 0 && !lista.empty()) out += "<ul>";
    if (paso.siguiente == lista.size()) {
      // Closes the <li> that `item` left open, and the <ul> only where one was opened.
      out += lista.empty() ? "</li>" : "</ul></li>";
      pila.pop_back();
      continue;
    }
    const int e = lista[paso.siguiente++];
    item(p, p.entradas[static_cast<std::size_t>(e)], otra, otro_sistema, out);
    pila.push_back({e, 0});
  }
  out += "</ul></div>";
}

}  // namespace

void seccion_arboles(const Modelo& m, std::string& out) {
  out +=
      "<section id=\"arboles\"><h2>4. Las carpetas de cada partición</h2><p>Elija una entrada: "
      "se encienden sus registros en las dos particiones y los de su bitácora. Una entrada sin "
      "par en la otra partición lo dice.</p><div class=\"cols\">";
  // All the path sets are filled before any tree is written, because the first tree already needs
  // the second partition's paths.
  std::vector<std::set<std::string>> rutas;
  for (const ParticionMapa& p : m.particiones_mapa) {
    rutas.emplace_back();
    for (const Entrada& e : p.entradas) rutas.back().insert(e.ruta);
  }
  for (std::size_t i = 0; i < m.particiones_mapa.size(); ++i) {
    const ParticionMapa& p = m.particiones_mapa[i];
    // Gives 1 for 0 and 0 for 1. With another number of partitions it may be no valid index, so it
    // is used only under `hay_otra`.
    const std::size_t otra = 1 - i;
    const bool hay_otra = m.particiones_mapa.size() == 2;
    out += "<div class=\"col\"><h3>" + titulo_particion(p) + "</h3>";
    arbol(p, hay_otra ? &rutas[otra] : nullptr,
          hay_otra ? m.particiones_mapa[otra].sistema : std::string(), out);
    out += "</div>";
  }
  out += "</div></section>\n";
}

// Returns one member, "ent":{...}, without the braces of an enclosing object. The nested maps keep
// the keys sorted, so the output order does not depend on the order of the entries.
std::string json_entradas(const Modelo& m) {
  // path -> partition -> region -> record numbers
  std::map<std::string, std::map<std::string, std::map<std::string, std::vector<long long>>>> ent;
  for (const ParticionMapa& p : m.particiones_mapa) {
    // The lookup alone creates the element, so an entry that owns no records still appears, with
    // an empty object for its partition.
    for (const Entrada& e : p.entradas) ent[e.ruta][p.sistema];
    for (const Grilla& g : p.grillas) {
      // Each owner's list found once per grid (a map's elements stay where they are).
      std::vector<std::vector<long long>*> listas(p.entradas.size(), nullptr);
      for (long long k = 1; k <= g.n; ++k) {
        const std::int32_t d = g.dueno[g.i(k)];
        // An owner is stored as its entry index plus one: 0 means no owner, and 3 means
        // p.entradas[2].
        if (d == 0) continue;
        std::vector<long long>*& lista = listas[static_cast<std::size_t>(d - 1)];
        if (lista == nullptr) {
          lista = &ent[p.entradas[static_cast<std::size_t>(d - 1)].ruta][p.sistema][g.region];
        }
        lista->push_back(k);
      }
    }
    for (const RegistroBitacora& r : p.bitacora) {
      // A journal path need not match a present entry: one that names nothing in `entradas` gets
      // its own element here.
      for (const std::string& ruta : r.rutas) ent[ruta][p.sistema]["bitacora"].push_back(r.ranura);
    }
  }
  std::string out = "\"ent\":{";
  bool primera = true;
  for (const auto& [ruta, particiones] : ent) {
    separar(out, primera);
    out += json_texto(ruta);
    out += ":{";
    // Each nesting level has its own flag for `separar`, started anew for every object or list.
    bool primer_sistema = true;
    for (const auto& [sistema, regiones] : particiones) {
      separar(out, primer_sistema);
      out += "\"" + sistema + "\":{";
      bool primera_region = true;
      for (const auto& [region, numeros] : regiones) {
        separar(out, primera_region);
        out += "\"" + region + "\":[";
        bool primer_numero = true;
        for (long long k : numeros) {
          separar(out, primer_numero);
          out += std::to_string(k);
        }
        out += "]";
      }
      out += "}";
    }
    out += "}";
  }
  return out + "}";
}

}  // namespace tovarn::mapa
