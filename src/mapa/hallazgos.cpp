// Marking what each finding of the verifier names.
#include "mapa/hallazgos.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovarn::mapa {

namespace {

// Turns each finding line of the verifier into marks on the picture's model. The line's prefix
// picks which partitions it concerns, and the tables below pair the words that come before a
// record number, or that name a whole region, with the grid or region they mean. For each matching
// partition the line is searched for record numbers, region names and quoted paths, in that order.
// The partitions' grids and entries must already be filled, since marking only looks things up in
// them.
struct Clave {
  std::string_view palabra;  // the word before a record number
  std::string_view region;   // the grid it numbers
};

// Singular and plural are separate entries because a word counts only when a space and a digit
// follow it: "los inodos 3 y 4" yields nothing for "inodo" and 3 and 4 for "inodos". A
// continuation is itself an inode, so its number marks that grid.
constexpr Clave kClavesExt3[] = {{"inodo", "inodos"},
                                 {"inodos", "inodos"},
                                 {"continuacion", "inodos"},
                                 {"bloque", "bloques"},
                                 {"ranura", "bitacora"}};
constexpr Clave kClavesFat[] = {{"tabla", "tablas"},
                                {"tablas", "tablas"},
                                {"registro de datos", "datos"},
                                {"ranura", "bitacora"}};
// Words that name a whole region.
constexpr Clave kRegionesExt3[] = {{"superbloque", "superbloque"},
                                   {"mapa de inodos", "bitmap_inodos"},
                                   {"mapa de bloques", "bitmap_bloques"}};
constexpr Clave kRegionesFat[] = {{"boot", "boot"}};

bool es_digito(char c) {
  return c >= '0' && c <= '9';
}

// The numbers right after each whole-word `palabra` + " " in the line, and after a " y "
// that follows one ("los inodos 3 y 4").
std::vector<long long> numeros_tras(std::string_view linea, std::string_view palabra) {
  std::vector<long long> numeros;
  for (std::size_t pos = linea.find(palabra); pos != std::string_view::npos;
       pos = linea.find(palabra, pos + 1)) {
    // The word must start the line or follow a space or "(", so "superbloque 3" does not count as
    // block 3.
    if (pos > 0 && linea[pos - 1] != ' ' && linea[pos - 1] != '(') continue;
    std::size_t i = pos + palabra.size();
    for (;;) {
      if (i >= linea.size() || linea[i] != ' ' || i + 1 >= linea.size() ||
          !es_digito(linea[i + 1])) {
        break;
      }
      long long n = 0;
      // Stopping once n reaches 2^40 keeps the product far from overflow however many digits the
      // line holds; n ends below about 1.1e13.
      for (++i; i < linea.size() && es_digito(linea[i]) && n < (1LL << 40); ++i) {
        n = n * 10 + (linea[i] - '0');
      }
      numeros.push_back(n);
      if (linea.substr(i, 3) != " y ") break;
      // Leaves i on the space after "y", the position the check at the top of the loop expects: in
      // "3 y 4" it then finds the 4, while "3 y el" ends the run.
      i += 2;
    }
  }
  return numeros;
}

bool nombra(std::string_view linea, std::string_view palabra) {
  for (std::size_t pos = linea.find(palabra); pos != std::string_view::npos;
       pos = linea.find(palabra, pos + 1)) {
    std::size_t fin = pos + palabra.size();
    bool antes = pos == 0 || linea[pos - 1] == ' ';
    // A colon may close the name as well as a space or the end of the line, so "superbloque:"
    // counts but a longer word that merely begins with it does not.
    bool despues = fin == linea.size() || linea[fin] == ' ' || linea[fin] == ':';
    if (antes && despues) return true;
  }
  return false;
}

using Indice = std::unordered_map<std::string, std::vector<int>>;

// Every entry of the partition by its path.
Indice indice(const ParticionMapa& p) {
  Indice r;
  for (std::size_t e = 0; e < p.entradas.size(); ++e) {
    // A list for each path, so that a finding marks every entry sharing it.
    r[p.entradas[e].ruta].push_back(static_cast<int>(e));
  }
  return r;
}

// Marks the entries whose path the line quotes as a word of its own ("/docs/a", or
// "/docs/a:").
void marcar_rutas(std::string_view linea, ParticionMapa& p, const Indice& rutas) {
  std::size_t pos = 0;
  while (pos < linea.size()) {
    // The last word has no space after it; find then gives npos and min turns that into the line's
    // length.
    std::size_t fin = std::min(linea.find(' ', pos), linea.size());
    std::string_view palabra = linea.substr(pos, fin - pos);
    pos = fin + 1;
    // Only one closing ":" or "," is dropped, and a word of a single character is left whole.
    if (palabra.size() > 1 && (palabra.back() == ':' || palabra.back() == ',')) {
      palabra.remove_suffix(1);
    }
    if (!palabra.starts_with('/')) continue;
    auto it = rutas.find(std::string(palabra));
    if (it == rutas.end()) continue;
    for (int e : it->second) p.entradas[static_cast<std::size_t>(e)].hallazgo = true;
  }
}

template <std::size_t N, std::size_t M>
void marcar(const std::string& linea, ParticionMapa& p, const Indice& rutas,
            const Clave (&claves)[N], const Clave (&regiones)[M]) {
  for (const Clave& c : claves) {
    Grilla* g = p.grilla(std::string(c.region));
    // A partition without that grid skips the word instead of failing.
    if (g == nullptr) continue;
    for (long long k : numeros_tras(linea, c.palabra)) {
      if (!g->contiene(k)) continue;
      // The flags are indexed by g->i(k), the details by the record number k itself.
      g->hallazgo[g->i(k)] = 1;
      // Creates the detail when the record has none, as a free one may, so the line break goes in
      // only after existing text.
      std::string& d = g->detalle[k];
      if (!d.empty()) d += '\n';
      d += "⚠ ";
      d += linea;
    }
  }
  for (const Clave& r : regiones) {
    if (nombra(linea, r.palabra)) p.hallazgos_region.emplace_back(r.region);
  }
  marcar_rutas(linea, p, rutas);
}

}  // namespace

void marcar_hallazgos(Modelo& m) {
  std::vector<Indice> rutas;
  // Built once, before the lines, and in the order of particiones_mapa, because rutas[i] below
  // must belong to partition i.
  for (const ParticionMapa& p : m.particiones_mapa) rutas.push_back(indice(p));
  for (const std::string& linea : m.hallazgos) {
    std::string_view l = linea;
    // These two prefixes concern the disk as a whole, so they mark no partition.
    if (l.starts_with("Cabecera")) m.hallazgos_disco.emplace_back("cabecera");
    if (l.starts_with("Arranque")) m.hallazgos_disco.emplace_back("mbr");
    const bool ext3 = l.starts_with("EXT3:") || l.starts_with("Bitacora EXT3:");
    const bool fat = l.starts_with("FAT:") || l.starts_with("Bitacora FAT:");
    const bool espejo = l.starts_with("Espejo:");
    // The prefix tells the system but not the partition, so an EXT3 line is tried on every EXT3
    // partition.
    for (std::size_t i = 0; i < m.particiones_mapa.size(); ++i) {
      ParticionMapa& p = m.particiones_mapa[i];
      if (p.sistema == "EXT3" && ext3) marcar(linea, p, rutas[i], kClavesExt3, kRegionesExt3);
      if (p.sistema == "FAT" && fat) marcar(linea, p, rutas[i], kClavesFat, kRegionesFat);
      // A mirror finding is matched by path alone, in partitions of either system; numbers in it
      // mark nothing.
      if (espejo) marcar_rutas(l, p, rutas[i]);
    }
  }
}

}  // namespace tovarn::mapa
