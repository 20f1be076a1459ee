// Following a content's chain and laying out the data records a change writes.
#include "fat/cadena.h"

#include <algorithm>
#include <string>

#include "fat/almacen.h"
#include "registros/texto.h"

namespace tovarn::fat_interno {

namespace {

// Sorts and drops repeats, so that 7, 3, 7 becomes 3, 7. Callers rely on both: size() then counts
// each record once for the boot's counters, and the order lets the lists be searched by bisection.
void ordenar(std::vector<long long>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Sets the boot's data counters after `liberados` records are freed and `tomados` taken.
void contar_datos(ParticionFat& p, long long liberados, long long tomados) {
  // Both results are worked out and checked before either is stored, so a throw leaves the boot as
  // it was. With 10 used and 5 free, freeing 3 and taking 4 gives 11 and 4; the sum never changes.
  long long usados = leer_numero_campo(p.boot.bytes, Boot::bloques_usados) - liberados + tomados;
  long long libres = leer_numero_campo(p.boot.bytes, Boot::bloques_libres) + liberados - tomados;
  if (usados < 0 || libres < 0)
    throw DiscoDanado("contadores de bloques del boot FAT incoherentes");
  p.boot.poner(Boot::bloques_usados, usados);
  p.boot.poner(Boot::bloques_libres, libres);
}

}  // namespace

bool RegistrosVistos::anotar(long long k) {
  // An empty map means the short list is still in use. k is not range-checked here, and it later
  // indexes the map, so callers must have checked it against 1..n.
  if (mapa_.empty()) {
    if (std::find(pocos_.begin(), pocos_.end(), k) != pocos_.end()) return false;
    pocos_.push_back(k);
    if (pocos_.size() <= kPocos) return true;
    // The 65th distinct record gets here: the map takes over everything noted so far, k included.
    // The extra entry lets record numbers index it directly, leaving 0 unused.
    mapa_.assign(static_cast<std::size_t>(n_ + 1), false);
    for (long long v : pocos_) mapa_[static_cast<std::size_t>(v)] = true;
    pocos_.clear();
    return true;
  }
  if (mapa_[static_cast<std::size_t>(k)]) return false;
  mapa_[static_cast<std::size_t>(k)] = true;
  return true;
}

CadenaFat seguir_cadena(LectorRegion& datos, long long primero, bool en_uso,
                        RegistrosVistos& vistos) {
  CadenaFat c;
  // A content always owns at least one record: its first number is never 0.
  if (primero == 0) throw DiscoDanado("primer bloque de datos 0");
  for (long long k = primero; k != 0;) {
    // The range check comes before the record is noted or read, as both use k as an index. Since
    // every pass must note a new record, the walk ends after at most n steps even on a damaged
    // chain.
    if (k < 1 || k > datos.n()) {
      throw DiscoDanado("enlace de cadena fuera de la region de datos: " + std::to_string(k));
    }
    if (!vistos.anotar(k)) {
      throw DiscoDanado("cadena de datos en bucle en el bloque " + std::to_string(k));
    }
    auto r = datos.registro(k);
    if (en_uso && es_libre(r)) {
      throw DiscoDanado("cadena de datos por un bloque libre: " + std::to_string(k));
    }
    c.registros.push_back(k);
    c.contenido += vista_campo(r, Datos::data);
    k = leer_numero_campo(r, Datos::siguiente);
  }
  return c;
}

CadenaFat seguir_cadena(LectorRegion& datos, long long primero, bool en_uso) {
  // A fresh set finds loops within this chain only; records shared between chains show up only
  // when the caller passes one set to all of them.
  RegistrosVistos vistos(datos.n());
  return seguir_cadena(datos, primero, en_uso, vistos);
}

void escribir_contenido(ParticionFat& p, std::string_view contenido, long long primero,
                        Cambios cambios) {
  contenido = contenido.substr(0, static_cast<std::size_t>(getsize(contenido)));
  const long long m = FATbloques_para(static_cast<long long>(contenido.size()));
  p.l.comprobar_datos(primero);
  LectorRegion lector = lector_datos(p);
  ordenar(cambios.liberados);
  ordenar(cambios.tomados);
  // Judged as if the changes were already made: an edit lists its old chain as freed, so its first
  // record passes although the region still shows it in use. A creation passes no changes, so the
  // record must be free already.
  if (!cambios.libre(primero, es_libre(lector.registro(primero)))) {
    throw DiscoDanado("el bloque de datos siguiente libre esta en uso: " + std::to_string(primero));
  }
  // Marked as taken before the scan, or the scan could offer this record again as a continuation.
  // The insertion keeps the list sorted.
  cambios.tomados.insert(std::upper_bound(cambios.tomados.begin(), cambios.tomados.end(), primero),
                         primero);
  // One scan finds every continuation record and the next free record after them.
  std::vector<long long> libres =
      primeros_libres(lector, cambios, m, leer_numero_campo(p.boot.bytes, Boot::bloques_usados));
  // The scan is asked for m records but m - 1 are enough. With m = 3, two continue the chain and a
  // third, if found, becomes the next free one.
  if (static_cast<long long>(libres.size()) < m - 1) {
    throw DiscoDanado("no hay bloques de datos libres para el contenido");
  }
  std::vector<long long> cadena{primero};
  cadena.insert(cadena.end(), libres.begin(), libres.begin() + (m - 1));
  // Records both freed and taken again count on both sides and cancel out: a chain of 4 replaced
  // by one of 2 lowers the used count by 2. This can throw, so it stays ahead of the writes.
  contar_datos(p, static_cast<long long>(cambios.liberados.size()), m);

  std::vector<std::pair<long long, Datos>> registros;
  for (std::size_t i = 0; i < cadena.size(); ++i) {
    Datos d;
    d.poner(Datos::estado, "1");
    // 120 characters are cut at 0, 51 and 102, the last piece holding 18. The cap keeps the offset
    // within the content, as substr throws beyond its end.
    const std::size_t desde = std::min(contenido.size(), i * std::size_t{kFatPorRegistro});
    d.poner(Datos::data, contenido.substr(desde, kFatPorRegistro));
    d.poner(Datos::id, cadena[i]);
    d.poner(Datos::siguiente, i + 1 < cadena.size() ? cadena[i + 1] : 0);
    registros.emplace_back(cadena[i], d);
  }
  // The links are already set, so chain order can be given up for the binary search. Without that
  // search, a reused record would be listed twice, once with content and once as free.
  std::sort(cadena.begin(), cadena.end());
  for (long long k : cambios.liberados) {
    if (!std::binary_search(cadena.begin(), cadena.end(), k))
      registros.emplace_back(k, datos_libre());
  }
  escribir_datos(p, registros);
  p.boot.poner(Boot::siguiente_bloque_libre, static_cast<long long>(libres.size()) >= m
                                                 ? libres[static_cast<std::size_t>(m - 1)]
                                                 : 0);
}

void liberar_datos(ParticionFat& p, std::vector<long long> registros) {
  ordenar(registros);
  contar_datos(p, static_cast<long long>(registros.size()), 0);
  LectorRegion lector = lector_datos(p);
  // The region still shows these records in use, so they are passed as freed; the lowest of them
  // can then become the next free record.
  Cambios cambios{registros, {}};
  std::vector<long long> libre =
      primeros_libres(lector, cambios, 1, leer_numero_campo(p.boot.bytes, Boot::bloques_usados));
  std::vector<std::pair<long long, Datos>> escritos;
  for (long long k : registros) escritos.emplace_back(k, datos_libre());
  escribir_datos(p, escritos);
  p.boot.poner(Boot::siguiente_bloque_libre, libre.empty() ? 0 : libre.front());
}

}  // namespace tovarn::fat_interno
