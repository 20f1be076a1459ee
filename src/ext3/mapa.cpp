// Allocation and release on the EXT3 bitmaps, with exact counters and next-free fields.
#include "ext3/mapa.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

namespace tovarn {

namespace {

constexpr std::size_t kSb = static_cast<std::size_t>(Superbloque::kTamano);
// The bitmaps are read in pieces of kTrozo bytes; a scan starts with a run of
// kPrimeraLectura bytes and doubles it up to kMaximaLectura.
constexpr std::size_t kTrozo = 512;
constexpr std::size_t kPrimeraLectura = 4096;
constexpr std::size_t kMaximaLectura = 1 << 20;
// Two ranges to write this close go out as one write.
constexpr std::size_t kJunto = 512;

}  // namespace

void MapaLibre::Sucio::marcar(std::size_t i) {
  if (desde == hasta) {
    desde = i;
    hasta = i + 1;
    return;
  }
  desde = std::min(desde, i);
  hasta = std::max(hasta, i + 1);
}

MapaLibre::MapaLibre(ParticionExt3& particion)
    : imagen_(particion.imagen()),
      inicio_(particion.layout().inicio),
      n_(particion.n()),
      total_(kSb + static_cast<std::size_t>(2 * particion.n())),
      datos_(new unsigned char[total_]),
      trozos_((total_ + kTrozo - 1) / kTrozo, 0) {
  cargar(0, std::min(total_, kPrimeraLectura));
  std::memcpy(superbloque_.bytes.data(), datos_.get(), kSb);
}

bool MapaLibre::cargado(std::size_t desde, std::size_t hasta) const {
  for (std::size_t t = desde / kTrozo; t * kTrozo < hasta; ++t) {
    if (trozos_[t] == 0) return false;
  }
  return true;
}

// Reads every piece of [desde, hasta) not read yet, each run of missing pieces in one read.
void MapaLibre::cargar(std::size_t desde, std::size_t hasta) const {
  std::size_t t = desde / kTrozo;
  const std::size_t fin = (hasta + kTrozo - 1) / kTrozo;
  while (t < fin) {
    if (trozos_[t] != 0) {
      ++t;
      continue;
    }
    std::size_t u = t;
    while (u < fin && trozos_[u] == 0) trozos_[u++] = 1;
    std::size_t a = t * kTrozo;
    std::size_t b = std::min(total_, u * kTrozo);
    imagen_.leer(inicio_ + static_cast<long long>(a),
                 std::span<unsigned char>(datos_.get() + a, b - a));
    t = u;
  }
}

unsigned char MapaLibre::byte(std::size_t i) const {
  if (trozos_[i / kTrozo] == 0) cargar(i, i + 1);
  return datos_[i];
}

std::size_t MapaLibre::indice_inodo(long long k) const {
  if (k < 1 || k > n_) throw DiscoDanado("numero de inodo invalido: " + std::to_string(k));
  return kSb + static_cast<std::size_t>(k - 1);
}

std::size_t MapaLibre::indice_bloque(long long k) const {
  if (k < 1 || k > n_) throw DiscoDanado("numero de bloque invalido: " + std::to_string(k));
  return kSb + static_cast<std::size_t>(n_ + k - 1);
}

bool MapaLibre::inodo_usado(long long k) const {
  return byte(indice_inodo(k)) != 0;
}
bool MapaLibre::bloque_usado(long long k) const {
  return byte(indice_bloque(k)) != 0;
}

// Hands the bitmap starting at `desde` to `ver(p, tope)` from its start, in runs that
// grow from kPrimeraLectura to kMaximaLectura bytes, each read just before it is seen,
// until `ver` returns true. True when it did.
template <class Ver>
bool MapaLibre::recorrer(std::size_t desde, Ver&& ver) const {
  const std::size_t fin = desde + static_cast<std::size_t>(n_);
  std::size_t paso = kPrimeraLectura;
  for (std::size_t i = desde; i < fin; paso = std::min(2 * paso, kMaximaLectura)) {
    std::size_t hasta = std::min(fin, i + paso);
    cargar(i, hasta);
    if (ver(datos_.get() + i, datos_.get() + hasta)) return true;
    i = hasta;
  }
  return false;
}

// The lowest free number of the bitmap starting at `desde`, 0 when none: read only up
// to the first free entry.
long long MapaLibre::menor_libre(std::size_t desde) const {
  long long k = 0;
  recorrer(desde, [&](const unsigned char* p, const unsigned char* tope) {
    const void* cero = std::memchr(p, 0, static_cast<std::size_t>(tope - p));
    if (cero == nullptr) return false;
    k = static_cast<const unsigned char*>(cero) - (datos_.get() + desde) + 1;
    return true;
  });
  return k;
}

// Whether the bitmap starting at `desde` has k free entries: read only up to the k-th
// free entry, which memchr finds one after the other.
bool MapaLibre::quedan(std::size_t desde, long long k) const {
  if (k <= 0) return true;
  return recorrer(desde, [&](const unsigned char* p, const unsigned char* tope) {
    while (p < tope) {
      const void* cero = std::memchr(p, 0, static_cast<std::size_t>(tope - p));
      if (cero == nullptr) return false;
      if (--k == 0) return true;
      p = static_cast<const unsigned char*>(cero) + 1;
    }
    return false;
  });
}

bool MapaLibre::quedan_inodos(long long k) const {
  return quedan(kSb, k);
}

bool MapaLibre::quedan_bloques(long long k) const {
  return quedan(kSb + static_cast<std::size_t>(n_), k);
}

long long MapaLibre::siguiente(const Campo& campo, std::size_t desde, const char* que) const {
  long long k = superbloque_.numero(campo);
  if (k == 0) return 0;
  if (k < 1 || k > n_ || byte(desde + static_cast<std::size_t>(k - 1)) != 0) {
    throw DiscoDanado(std::string("siguiente ") + que + " libre invalido: " + std::to_string(k));
  }
  return k;
}

long long MapaLibre::siguiente_inodo() const {
  return siguiente(Superbloque::siguiente_inodo_libre, kSb, "inodo");
}

long long MapaLibre::siguiente_bloque() const {
  return siguiente(Superbloque::siguiente_bloque_libre, kSb + static_cast<std::size_t>(n_),
                   "bloque");
}

void MapaLibre::marcar(std::size_t i, unsigned char valor) {
  originales_.emplace_back(i, datos_[i]);
  datos_[i] = valor;
  (i < kSb + static_cast<std::size_t>(n_) ? sucio_inodos_ : sucio_bloques_).marcar(i);
}

void MapaLibre::tomar_inodo(long long k) {
  std::size_t i = indice_inodo(k);
  if (byte(i) != 0) throw DiscoDanado("inodo ya en uso: " + std::to_string(k));
  marcar(i, 1);
  ++tomados_inodos_;
}

void MapaLibre::tomar_bloque(long long k) {
  std::size_t i = indice_bloque(k);
  if (byte(i) != 0) throw DiscoDanado("bloque ya en uso: " + std::to_string(k));
  marcar(i, 1);
  ++tomados_bloques_;
}

long long MapaLibre::tomar_inodo_libre() {
  long long k = menor_libre(kSb);
  if (k == 0) throw DiscoDanado("no quedan inodos libres");
  tomar_inodo(k);
  return k;
}

long long MapaLibre::tomar_bloque_libre() {
  long long k = menor_libre(kSb + static_cast<std::size_t>(n_));
  if (k == 0) throw DiscoDanado("no quedan bloques libres");
  tomar_bloque(k);
  return k;
}

void MapaLibre::liberar_inodo(long long k) {
  std::size_t i = indice_inodo(k);
  if (byte(i) == 0) throw DiscoDanado("inodo liberado que ya estaba libre: " + std::to_string(k));
  marcar(i, 0);
  --tomados_inodos_;
}

void MapaLibre::liberar_bloque(long long k) {
  std::size_t i = indice_bloque(k);
  if (byte(i) == 0) throw DiscoDanado("bloque liberado que ya estaba libre: " + std::to_string(k));
  marcar(i, 0);
  --tomados_bloques_;
}

void MapaLibre::escribir(ParticionExt3&) {
  Superbloque& sb = superbloque_;
  // Free counters outside 0..n were not written by the program: damage, found before the
  // first write of the change.
  long long inodos = sb.numero(Superbloque::inodos_libres) - tomados_inodos_;
  long long bloques = sb.numero(Superbloque::bloques_libres) - tomados_bloques_;
  if (inodos < 0 || inodos > n_ || bloques < 0 || bloques > n_) {
    throw DiscoDanado("contadores de libres del superbloque fuera de rango");
  }
  sb.poner(Superbloque::inodos_libres, inodos);
  sb.poner(Superbloque::bloques_libres, bloques);
  sb.poner(Superbloque::siguiente_inodo_libre, menor_libre(kSb));
  sb.poner(Superbloque::siguiente_bloque_libre, menor_libre(kSb + static_cast<std::size_t>(n_)));
  tomados_inodos_ = 0;
  tomados_bloques_ = 0;
  const bool sb_cambia = std::memcmp(datos_.get(), sb.bytes.data(), kSb) != 0;
  std::memcpy(datos_.get(), sb.bytes.data(), kSb);

  // The superblock, then each dirty range in order, each left out when it holds what the
  // image holds; a range close to the one before it (with every byte between them read)
  // goes out in the same write.
  std::vector<Sucio> tramos;
  if (sb_cambia) tramos.push_back({0, kSb});
  for (const Sucio& s : {sucio_inodos_, sucio_bloques_}) {
    if (s.desde != s.hasta && cambia(s)) tramos.push_back(s);
  }
  originales_.clear();
  sucio_inodos_ = {};
  sucio_bloques_ = {};
  if (tramos.empty()) return;
  Sucio actual = tramos[0];
  auto volcar = [&] {
    imagen_.escribir(
        inicio_ + static_cast<long long>(actual.desde),
        std::span<const unsigned char>(datos_.get() + actual.desde, actual.hasta - actual.desde));
  };
  for (const Sucio& s : std::span(tramos).subspan(1)) {
    if (s.desde - actual.hasta <= kJunto && cargado(actual.hasta, s.desde)) {
      actual.hasta = s.hasta;
      continue;
    }
    volcar();
    actual = s;
  }
  volcar();
}

// Whether a dirty range holds anything else than what was read: every byte in it that
// was marked, compared with its value before its first mark.
bool MapaLibre::cambia(const Sucio& s) const {
  std::vector<std::pair<std::size_t, unsigned char>> marcados;
  for (const auto& o : originales_) {
    if (o.first >= s.desde && o.first < s.hasta) marcados.push_back(o);
  }
  std::stable_sort(marcados.begin(), marcados.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < marcados.size(); ++i) {
    if (i > 0 && marcados[i].first == marcados[i - 1].first) continue;  // a later mark
    if (datos_[marcados[i].first] != marcados[i].second) return true;
  }
  return false;
}

bool inodo_en_uso(ParticionExt3& particion, long long k) {
  particion.layout().comprobar_inodo(k);
  unsigned char b = 0;
  particion.imagen().leer(particion.layout().bitmap_inodos() + k - 1, std::span(&b, 1));
  return b != 0;
}

}  // namespace tovarn
