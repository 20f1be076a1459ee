// Opening a FAT partition, reading its regions in runs and writing records in runs.
#include "fat/particion.h"

#include <cstring>
#include <string>

#include "disco/mbr.h"
#include "imagen/errores.h"

namespace tovarn::fat_interno {

namespace {

// Both limits are in bytes and are divided by the record size before use, so a run holds whole
// records. This one bounds reads and coalesced writes alike.
constexpr std::size_t kRunMaximo = 1 << 20;
constexpr std::size_t kRunInicial = 4 << 10;

// The floor of 1 keeps a record larger than 4 KiB readable; records of 100 bytes would start with
// 40.
long long run_inicial(std::size_t tamano) {
  return static_cast<long long>(std::max<std::size_t>(1, kRunInicial / tamano));
}

// The range tests matter beside the sum: with n = 10, counters 12 and -2 add up to 10 and are
// still refused.
void comprobar_par(long long usados, long long libres, long long n, const char* que) {
  if (usados < 0 || libres < 0 || usados > n || libres > n || usados + libres != n) {
    throw DiscoDanado(std::string("contadores de ") + que + " del boot FAT incoherentes");
  }
}

}  // namespace

// The kind of file system is checked before abrir_fat reads the boot. The result refers to the
// open disk's image, so it must not outlive it.
ParticionFat abrir_particion_fat(DiscoAbierto& disco, Lado lado) {
  Particion particion = disco.particion(lado);
  if (particion.sistema != SistemaArchivos::kFat) {
    throw DiscoDanado("la particion seleccionada no es FAT");
  }
  Boot boot;
  FatLayout l = abrir_fat(disco.imagen(), particion.inicio, &boot);
  return ParticionFat{disco.imagen(), l, boot};
}

// Both pairs are held against the same n, since the table and data regions have n records each.
void comprobar_contadores(const ParticionFat& p) {
  const auto& b = p.boot.bytes;
  comprobar_par(leer_numero_campo(b, Boot::tablas_usadas),
                leer_numero_campo(b, Boot::tablas_libres), p.l.n, "tablas");
  comprobar_par(leer_numero_campo(b, Boot::bloques_usados),
                leer_numero_campo(b, Boot::bloques_libres), p.l.n, "bloques");
}

ParticionFat abrir_para_cambiar(DiscoAbierto& disco, Lado lado) {
  ParticionFat p = abrir_particion_fat(disco, lado);
  comprobar_contadores(p);
  return p;
}

// Writes the whole boot held in p, so whatever was changed in the image since p read it is
// overwritten.
void guardar_boot(ParticionFat& p) {
  p.img.escribir_registro(p.l.inicio, p.boot);
}

bool es_libre_por_numero(std::span<const unsigned char> registro) {
  return leer_numero_campo(registro, Tabla::estado) == 0;
}

LectorRegion::LectorRegion(Imagen& img, VentanaRegion& ventana, long long inicio_region,
                           std::size_t tamano_registro, long long n)
    : img_(img), v_(ventana), inicio_(inicio_region), tamano_(tamano_registro), n_(n) {
  // Zero marks a window no reader has used yet. A later reader on the same window keeps the run
  // size already reached.
  if (v_.siguiente_run == 0) v_.siguiente_run = run_inicial(tamano_);
}

// The span points into the window, so it holds only until a later call moves the window.
// `al_menos` counts only when k is not already held.
std::span<const unsigned char> LectorRegion::registro(long long k, long long al_menos) {
  if (k < 1 || k > n_) throw DiscoDanado("registro fuera de su region: " + std::to_string(k));
  if (v_.desde == 0 || k < v_.desde || k >= v_.desde + v_.cuantos) leer_desde(k, al_menos);
  return std::span<const unsigned char>(v_.datos + static_cast<std::size_t>(k - v_.desde) * tamano_,
                                        tamano_);
}

void LectorRegion::leer_desde(long long k, long long al_menos) {
  // Must be worked out before `desde` is cleared. A window holding 5..8 goes on only at k = 9.
  const bool sigue = v_.desde != 0 && k == v_.desde + v_.cuantos;
  v_.desde = 0;  // until the read below has succeeded
  const long long region = n_ * static_cast<long long>(tamano_);
  // The bounds are checked before the region is viewed. Once the view is taken the window covers
  // 1..n, so no further read happens until a write forgets it.
  if (const unsigned char* vista =
          img_.contiene(inicio_, region) ? img_.ver(inicio_, region) : nullptr) {
    v_.datos = vista;
    v_.desde = 1;
    v_.cuantos = n_;
    return;
  }
  const long long maximo = static_cast<long long>(std::max<std::size_t>(1, kRunMaximo / tamano_));
  if (!sigue) v_.siguiente_run = run_inicial(tamano_);
  // The last bound keeps the read inside the region and is at least 1, because registro has
  // checked k. With a next run of 40, al_menos 100, n = 120 and k = 51, 70 records are read.
  v_.cuantos = std::min({std::max(v_.siguiente_run, al_menos), maximo, n_ - k + 1});
  const std::size_t bytes = static_cast<std::size_t>(v_.cuantos) * tamano_;
  if (v_.capacidad < bytes) {
    v_.buf.reset();  // nothing to keep
    v_.buf.reset(new unsigned char[bytes]);
    v_.capacidad = bytes;
  }
  img_.leer(inicio_ + (k - 1) * static_cast<long long>(tamano_),
            std::span<unsigned char>(v_.buf.get(), bytes));
  v_.datos = v_.buf.get();
  v_.desde = k;
  // The run grows by its own steps: records a caller asked for at once say nothing of
  // how far it will go on, and a read twice their size past them would mostly be waste.
  v_.siguiente_run = std::min(v_.siguiente_run * 2, maximo);
}

// registro goes first because it may move the window, and `antes` depends on where it starts. With
// records 1..10 held and k = 4, the span covers 7 records.
std::span<const unsigned char> LectorRegion::tramo(long long k, long long al_menos) {
  std::span<const unsigned char> r = registro(k, al_menos);
  const std::size_t antes = static_cast<std::size_t>(k - v_.desde) * tamano_;
  return std::span<const unsigned char>(r.data(),
                                        static_cast<std::size_t>(v_.cuantos) * tamano_ - antes);
}

LectorRegion lector_tabla(ParticionFat& p) {
  return LectorRegion(p.img, p.tablas_leidas, p.l.tabla(1), Tabla::kTamano, p.l.n);
}

LectorRegion lector_datos(ParticionFat& p) {
  return LectorRegion(p.img, p.datos_leidos, p.l.datos(1), Datos::kTamano, p.l.n);
}

// `tomados` is asked first, which is what makes a record in both lists count as taken.
bool Cambios::libre(long long k, bool libre_en_imagen) const {
  if (std::binary_search(tomados.begin(), tomados.end(), k)) return false;
  return libre_en_imagen || std::binary_search(liberados.begin(), liberados.end(), k);
}

// Applies the rule of Cambios::libre without a search per record: stretches between listed numbers
// are judged by the image alone, and each listed number is settled by the lists first.
std::vector<long long> primeros_libres(LectorRegion& lector, const Cambios& cambios,
                                       long long cuantos, long long usados) {
  std::vector<long long> libres;
  if (cuantos <= 0) return libres;
  // With 5 used, 2 taken and 3 wanted, at most 7 of the first 10 records are unavailable, so 3 are
  // found there. Past this point the request drops to zero or below and the window's own run size
  // decides.
  const long long hasta =
      std::max<long long>(0, usados) + static_cast<long long>(cambios.tomados.size()) + cuantos;
  // Both lists are sorted: one cursor each walks along with k. Between the records they
  // name only the image tells, and most records there are plainly in use.
  auto tomado = cambios.tomados.begin();
  auto liberado = cambios.liberados.begin();
  const auto fin_tomados = cambios.tomados.end();
  const auto fin_liberados = cambios.liberados.end();
  const std::size_t tamano = lector.tamano();
  // True once enough records are gathered, which ends the search.
  auto anotar = [&](long long k) {
    libres.push_back(k);
    return static_cast<long long>(libres.size()) == cuantos;
  };
  for (long long k = 1; k <= lector.n();) {
    std::span<const unsigned char> tramo = lector.tramo(k, hasta - k + 1);
    const unsigned char* const base = tramo.data();
    const long long desde = k;
    const long long fin = k + static_cast<long long>(tramo.size() / tamano);
    while (k < fin) {
      while (tomado != fin_tomados && *tomado < k) ++tomado;
      while (liberado != fin_liberados && *liberado < k) ++liberado;
      // Both cursors stand at k or later, so this is the nearest listed number in the run, or its
      // end.
      long long marcado = fin;
      if (tomado != fin_tomados) marcado = std::min(marcado, *tomado);
      if (liberado != fin_liberados) marcado = std::min(marcado, *liberado);
      const unsigned char* r = base + static_cast<std::size_t>(k - desde) * tamano;
      const unsigned char* const tope = base + static_cast<std::size_t>(marcado - desde) * tamano;
      for (; r != tope; r += tamano) {
        // The subtraction wraps: '0' gives 255 and '9' gives 8, so one comparison covers both ends
        // of the range.
        if (static_cast<unsigned char>(r[0] - '1') < 9) continue;  // "1".."9...": in use
        if (es_libre(std::span<const unsigned char>(r, tamano)) &&
            anotar(desde + static_cast<long long>(static_cast<std::size_t>(r - base) / tamano))) {
          return libres;
        }
      }
      // Here r has reached the record numbered `marcado`, which the test below reads; at `fin`
      // there is no such record in this run.
      k = marcado;
      if (k == fin) break;
      const bool libre = (tomado == fin_tomados || *tomado != k) &&
                         ((liberado != fin_liberados && *liberado == k) ||
                          es_libre(std::span<const unsigned char>(r, tamano)));
      if (libre && anotar(k)) return libres;
      ++k;
    }
  }
  return libres;
}

// The list is a copy because it gets sorted, but its spans still view the caller's records. Each
// must be `tamano` bytes long, or the records after it in a run land at wrong offsets. Numbers 3,
// 4 and 7 make two writes.
void escribir_runs(Imagen& img, long long inicio_region, std::size_t tamano,
                   std::vector<std::pair<long long, std::span<const unsigned char>>> registros) {
  std::sort(registros.begin(), registros.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::size_t maximo = std::max<std::size_t>(1, kRunMaximo / tamano);
  std::vector<unsigned char> buf;
  std::size_t i = 0;
  while (i < registros.size()) {
    std::size_t j = i + 1;
    while (j < registros.size() && j - i < maximo &&
           registros[j].first == registros[j - 1].first + 1) {
      ++j;
    }
    buf.clear();
    for (std::size_t r = i; r < j; ++r) {
      buf.insert(buf.end(), registros[r].second.begin(), registros[r].second.end());
    }
    img.escribir(inicio_region + (registros[i].first - 1) * static_cast<long long>(tamano), buf);
    i = j;
  }
}

namespace {

template <class R>
void escribir_registros(Imagen& img, long long inicio_region,
                        const std::vector<std::pair<long long, R>>& registros) {
  std::vector<std::pair<long long, std::span<const unsigned char>>> vistas;
  vistas.reserve(registros.size());
  // The spans view the records in `registros`, which outlive the write.
  for (const auto& [k, r] : registros) vistas.emplace_back(k, std::span(r.bytes));
  escribir_runs(img, inicio_region, R::kTamano, std::move(vistas));
}

}  // namespace

void escribir_tablas(ParticionFat& p, const std::vector<std::pair<long long, Tabla>>& registros) {
  // Forgotten before writing, so a write that throws midway leaves no old copy in use.
  p.tablas_leidas.desde = 0;
  escribir_registros(p.img, p.l.tabla(1), registros);
}

void escribir_datos(ParticionFat& p, const std::vector<std::pair<long long, Datos>>& registros) {
  p.datos_leidos.desde = 0;
  escribir_registros(p.img, p.l.datos(1), registros);
}

Tabla tabla_libre() {
  Tabla t;
  t.poner(Tabla::estado, "0");
  // The same -1 marks a folder in es_carpeta, so `estado` has to be tested first.
  t.poner(Tabla::primer_bloque, "-1");
  return t;
}

Datos datos_libre() {
  Datos d;
  d.poner(Datos::estado, "0");
  d.poner(Datos::siguiente, "0");
  return d;
}

}  // namespace tovarn::fat_interno
