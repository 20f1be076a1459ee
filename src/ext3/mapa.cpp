// Allocation and release on the EXT3 bitmaps, with exact counters and next-free fields.
#include "ext3/mapa.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tovarn {

MapaLibre::MapaLibre(ParticionExt3& particion)
    : n_(particion.n()), mapas_(static_cast<std::size_t>(2 * particion.n())) {
  const Ext3Layout& l = particion.layout();
  std::vector<unsigned char> run(Superbloque::kTamano + mapas_.size());
  particion.imagen().leer(l.inicio, run);
  std::memcpy(superbloque_.bytes.data(), run.data(), Superbloque::kTamano);
  std::memcpy(mapas_.data(), run.data() + Superbloque::kTamano, mapas_.size());
  sucio_desde_ = mapas_.size();
}

std::size_t MapaLibre::indice_inodo(long long k) const {
  if (k < 1 || k > n_) throw DiscoDanado("numero de inodo invalido: " + std::to_string(k));
  return static_cast<std::size_t>(k - 1);
}

std::size_t MapaLibre::indice_bloque(long long k) const {
  if (k < 1 || k > n_) throw DiscoDanado("numero de bloque invalido: " + std::to_string(k));
  return static_cast<std::size_t>(n_ + k - 1);
}

bool MapaLibre::inodo_usado(long long k) const {
  return mapas_[indice_inodo(k)] != 0;
}
bool MapaLibre::bloque_usado(long long k) const {
  return mapas_[indice_bloque(k)] != 0;
}

long long MapaLibre::inodos_libres() const {
  return std::count(mapas_.begin(), mapas_.begin() + n_, 0);
}

long long MapaLibre::bloques_libres() const {
  return std::count(mapas_.begin() + n_, mapas_.end(), 0);
}

long long MapaLibre::menor_libre(std::size_t desde) const {
  const unsigned char* p = mapas_.data() + desde;
  const void* cero = std::memchr(p, 0, static_cast<std::size_t>(n_));
  if (cero == nullptr) return 0;
  return static_cast<const unsigned char*>(cero) - p + 1;
}

long long MapaLibre::siguiente(const Campo& campo, std::size_t desde, const char* que) const {
  long long k = superbloque_.numero(campo);
  if (k == 0) return 0;
  if (k < 1 || k > n_ || mapas_[desde + static_cast<std::size_t>(k - 1)] != 0) {
    throw DiscoDanado(std::string("siguiente ") + que + " libre invalido: " + std::to_string(k));
  }
  return k;
}

long long MapaLibre::siguiente_inodo() const {
  return siguiente(Superbloque::siguiente_inodo_libre, 0, "inodo");
}

long long MapaLibre::siguiente_bloque() const {
  return siguiente(Superbloque::siguiente_bloque_libre, static_cast<std::size_t>(n_), "bloque");
}

void MapaLibre::marcar(std::size_t i, unsigned char valor) {
  mapas_[i] = valor;
  sucio_desde_ = std::min(sucio_desde_, i);
  sucio_hasta_ = std::max(sucio_hasta_, i + 1);
}

void MapaLibre::tomar_inodo(long long k) {
  std::size_t i = indice_inodo(k);
  if (mapas_[i] != 0) throw DiscoDanado("inodo ya en uso: " + std::to_string(k));
  marcar(i, 1);
  ++tomados_inodos_;
}

void MapaLibre::tomar_bloque(long long k) {
  std::size_t i = indice_bloque(k);
  if (mapas_[i] != 0) throw DiscoDanado("bloque ya en uso: " + std::to_string(k));
  marcar(i, 1);
  ++tomados_bloques_;
}

long long MapaLibre::tomar_inodo_libre() {
  long long k = menor_libre(0);
  if (k == 0) throw DiscoDanado("no quedan inodos libres");
  tomar_inodo(k);
  return k;
}

long long MapaLibre::tomar_bloque_libre() {
  long long k = menor_libre(static_cast<std::size_t>(n_));
  if (k == 0) throw DiscoDanado("no quedan bloques libres");
  tomar_bloque(k);
  return k;
}

void MapaLibre::liberar_inodo(long long k) {
  std::size_t i = indice_inodo(k);
  if (mapas_[i] == 0) throw DiscoDanado("inodo liberado que ya estaba libre: " + std::to_string(k));
  marcar(i, 0);
  --tomados_inodos_;
}

void MapaLibre::liberar_bloque(long long k) {
  std::size_t i = indice_bloque(k);
  if (mapas_[i] == 0)
    throw DiscoDanado("bloque liberado que ya estaba libre: " + std::to_string(k));
  marcar(i, 0);
  --tomados_bloques_;
}

void MapaLibre::escribir(ParticionExt3& particion) {
  Superbloque& sb = superbloque_;
  sb.poner(Superbloque::inodos_libres, sb.numero(Superbloque::inodos_libres) - tomados_inodos_);
  sb.poner(Superbloque::bloques_libres, sb.numero(Superbloque::bloques_libres) - tomados_bloques_);
  sb.poner(Superbloque::siguiente_inodo_libre, menor_libre(0));
  sb.poner(Superbloque::siguiente_bloque_libre, menor_libre(static_cast<std::size_t>(n_)));
  tomados_inodos_ = 0;
  tomados_bloques_ = 0;

  // The superblock and the changed bitmap bytes; a change near the start goes out with
  // the superblock in one write.
  constexpr std::size_t kJunto = 4096;
  long long p = particion.layout().inicio;
  Imagen& img = particion.imagen();
  if (sucio_desde_ < sucio_hasta_ && sucio_desde_ <= kJunto) {
    std::vector<unsigned char> run(Superbloque::kTamano + sucio_hasta_);
    std::memcpy(run.data(), sb.bytes.data(), Superbloque::kTamano);
    std::memcpy(run.data() + Superbloque::kTamano, mapas_.data(), sucio_hasta_);
    img.escribir(p, run);
  } else {
    img.escribir_registro(p, sb);
    if (sucio_desde_ < sucio_hasta_) {
      img.escribir(p + Superbloque::kTamano + static_cast<long long>(sucio_desde_),
                   std::span<const unsigned char>(mapas_.data() + sucio_desde_,
                                                  sucio_hasta_ - sucio_desde_));
    }
  }
  sucio_desde_ = mapas_.size();
  sucio_hasta_ = 0;
}

}  // namespace tovarn
