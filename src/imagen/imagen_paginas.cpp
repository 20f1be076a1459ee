// The pages of a held image: a set-associative page cache with deferred, merged writes.
#include "imagen/imagen_paginas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace tovarn {

namespace {

// Copies within a page through the library's copy: with the page's size as a known
// bound the compiler expands the copy inline as a string instruction that takes four
// times as many instructions for the same bytes.
void* (*volatile copiar)(void*, const void*, std::size_t) = std::memcpy;

}  // namespace

PaginasRetenidas::PaginasRetenidas(std::unique_ptr<ArchivoImagen> base, bool* aviso)
    : base_(std::move(base)),
      tamano_(base_->tamano()),
      aviso_(aviso),
      directo_(base_->en_memoria()) {
  orden_.reserve(kRanuras);
  trozos_.reserve(kRanuras);
}

std::size_t PaginasRetenidas::largo(std::uint64_t pagina) const {
  return static_cast<std::size_t>(std::min<std::uint64_t>(kPagina, tamano_ - pagina * kPagina));
}

unsigned char* PaginasRetenidas::datos(std::size_t ranura) {
  // Untouched memory costs nothing: only the pages used become resident.
  if (!memoria_) memoria_.reset(new unsigned char[kMemoria]);
  return memoria_.get() + ranura * kPagina;
}

// The regions of an image start at large aligned offsets; a multiplicative hash spreads
// their first pages over the sets, and consecutive pages over different sets.
std::size_t PaginasRetenidas::conjunto(std::uint64_t pagina) {
  return static_cast<std::size_t>((pagina * 0x9E3779B97F4A7C15ULL) >> (64 - kBitsConjunto));
}

PaginasRetenidas::Ranura* PaginasRetenidas::buscar(std::uint64_t pagina) {
  const std::uint64_t clave = clave_de(pagina);
  if (ranuras_[ultima_].clave == clave) return &ranuras_[ultima_];
  Ranura* r = ranuras_.data() + conjunto(pagina) * kVias;
  for (std::size_t i = 0; i < kVias; ++i) {
    if (r[i].clave == clave) {
      ultima_ = static_cast<std::size_t>(r + i - ranuras_.data());
      return r + i;
    }
  }
  return nullptr;
}

std::size_t PaginasRetenidas::elegir(std::uint64_t pagina) {
  const std::size_t primera = conjunto(pagina) * kVias;
  for (;;) {
    std::size_t mejor = kRanuras;
    for (std::size_t i = primera; i < primera + kVias; ++i) {
      const Ranura& r = ranuras_[i];
      if (!vigente(r)) return i;
      if (!r.sucia() && (mejor == kRanuras || r.uso < ranuras_[mejor].uso)) mejor = i;
    }
    if (mejor != kRanuras) return mejor;
    vaciar();  // every page of the set is waiting to be written
  }
}

bool PaginasRetenidas::cargar(std::uint64_t primera, std::uint64_t ultima) {
  vaciar();  // the kept pages now say what the file says, and may be read again
  // The pages of the read after the first come along: what is read together is loaded
  // together.
  const std::uint64_t paginas = (tamano_ + kPagina - 1) / kPagina;
  const std::uint64_t desde = primera;
  const std::uint64_t hasta =
      std::min({std::max(primera, ultima), primera + kVias - 1, paginas - 1});
  std::array<std::size_t, kVias> indices{};
  std::size_t cuantas = 0;
  trozos_.clear();
  for (std::uint64_t q = desde; q <= hasta; ++q) {
    // Pages chosen earlier in the run are the most recently used, so a set keeps them
    // while it evicts for the next (a run is never longer than a set).
    Ranura* r = buscar(q);
    std::size_t i = r != nullptr ? static_cast<std::size_t>(r - ranuras_.data()) : elegir(q);
    ranuras_[i] = Ranura{clave_de(q), ++reloj_, 0, 0, 0, 0};
    indices[cuantas++] = i;
    trozos_.push_back({datos(i), largo(q)});
  }
  bool ok = base_->leer_trozos(desde * kPagina, trozos_);
  for (std::size_t k = 0; k < cuantas; ++k) {
    Ranura& r = ranuras_[indices[k]];
    if (ok) {
      r.hasta = static_cast<std::uint16_t>(largo(r.pagina()));
    } else {
      r.clave = 0;
    }
  }
  return ok;
}

bool PaginasRetenidas::leer(std::uint64_t offset, unsigned char* destino, std::size_t n) {
  if (suelta_ || directo_ || offset > tamano_ || n > tamano_ - offset) {
    return base_->leer(offset, destino, n);
  }
  if (n > kGrande) {
    vaciar();  // the kept pages then say what the file says
    return base_->leer(offset, destino, n);
  }
  const std::uint64_t ultima = n == 0 ? 0 : (offset + n - 1) / kPagina;
  while (n > 0) {
    std::uint64_t p = offset / kPagina;
    std::size_t desde = static_cast<std::size_t>(offset % kPagina);
    std::size_t k = std::min(n, kPagina - desde);
    Ranura* r = buscar(p);
    if (r == nullptr || desde < r->desde || desde + k > r->hasta) {
      if (!cargar(p, ultima)) return false;
      r = buscar(p);
    }
    r->uso = ++reloj_;
    copiar(destino, datos(static_cast<std::size_t>(r - ranuras_.data())) + desde, k);
    destino += k;
    offset += k;
    n -= k;
  }
  return true;
}

void PaginasRetenidas::escribir_en(Ranura& r, std::size_t desde, const unsigned char* origen,
                                   std::size_t k, std::size_t indice) {
  copiar(datos(indice) + desde, origen, k);
  const auto inicio = static_cast<std::uint16_t>(desde);
  const auto fin = static_cast<std::uint16_t>(desde + k);
  r.desde = std::min(r.desde, inicio);
  r.hasta = std::max(r.hasta, fin);
  if (r.sucia()) {
    // The bytes between two dirty ranges are known and unchanged: writing them again
    // is harmless and keeps one range per page.
    r.sucio_desde = std::min(r.sucio_desde, inicio);
    r.sucio_hasta = std::max(r.sucio_hasta, fin);
  } else {
    r.sucio_desde = inicio;
    r.sucio_hasta = fin;
    orden_.push_back(indice);
    if (aviso_ != nullptr) *aviso_ = true;
  }
  r.uso = ++reloj_;
}

bool PaginasRetenidas::escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) {
  if (fallida_) return false;
  if (directo_) return base_->escribir(offset, origen, n) || fallar();
  if (suelta_ || offset > tamano_ || n > tamano_ - offset) {
    return base_->escribir(offset, origen, n);
  }
  if (n > kGrande) {
    vaciar();
    olvidar(offset, n);
    return base_->escribir(offset, origen, n) || fallar();
  }
  while (n > 0) {
    std::uint64_t p = offset / kPagina;
    std::size_t desde = static_cast<std::size_t>(offset % kPagina);
    std::size_t k = std::min(n, kPagina - desde);
    Ranura* r = buscar(p);
    if (r == nullptr) {
      // A page never read takes the written bytes only: nothing is read to write.
      std::size_t i = elegir(p);
      ranuras_[i] = Ranura{
          clave_de(p), 0, static_cast<std::uint16_t>(desde), static_cast<std::uint16_t>(desde + k),
          0,           0};
      r = &ranuras_[i];
    } else if (desde > r->hasta || desde + k < r->desde) {
      // Apart from what is known of a page read only in part: the known bytes are
      // written out and the page starts again from this write.
      vaciar();
      r->desde = static_cast<std::uint16_t>(desde);
      r->hasta = static_cast<std::uint16_t>(desde + k);
    }
    escribir_en(*r, desde, origen, k, static_cast<std::size_t>(r - ranuras_.data()));
    origen += k;
    offset += k;
    n -= k;
  }
  return true;
}

bool PaginasRetenidas::poner_a_cero(std::uint64_t offset, std::uint64_t n) {
  if (fallida_) return false;
  if (suelta_) return base_->poner_a_cero(offset, n);
  vaciar();
  olvidar(offset, n);
  return base_->poner_a_cero(offset, n) || fallar();
}

bool PaginasRetenidas::ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) {
  if (!suelta_) vaciar();
  return base_->ver(offset, n, vista);
}

bool PaginasRetenidas::unibles(const Ranura& r, const Ranura& s) {
  // The bytes between are written again as they are known, so they must all be kept.
  return s.pagina() == r.pagina() + 1 && r.hasta == largo(r.pagina()) && s.desde == 0 &&
         largo(r.pagina()) - r.sucio_hasta + s.sucio_desde <= kHueco;
}

void PaginasRetenidas::vaciar() {
  if (orden_.empty()) return;
  std::sort(orden_.begin(), orden_.end(), [this](std::size_t a, std::size_t b) {
    return ranuras_[a].pagina() < ranuras_[b].pagina();
  });
  std::size_t j = 0;
  while (j < orden_.size()) {
    // One call for each run of dirty bytes that lie close together across neighbouring
    // pages, with the known bytes between them: writing those again changes nothing.
    const Ranura& primera = ranuras_[orden_[j]];
    const std::uint64_t offset = primera.pagina() * kPagina + primera.sucio_desde;
    trozos_.clear();
    std::size_t k = j;
    std::size_t inicio = primera.sucio_desde;
    for (;;) {
      const Ranura& r = ranuras_[orden_[k]];
      bool sigue = k + 1 < orden_.size() && unibles(r, ranuras_[orden_[k + 1]]);
      std::size_t fin = sigue ? largo(r.pagina()) : r.sucio_hasta;
      trozos_.push_back({datos(orden_[k]) + inicio, fin - inicio});
      if (!sigue) break;
      inicio = 0;
      ++k;
    }
    if (!base_->escribir_trozos(offset, trozos_)) {
      fallar();
      throw DiscoDanado("fallo de escritura en el byte " + std::to_string(offset));
    }
    for (; j <= k; ++j) {
      Ranura& r = ranuras_[orden_[j]];
      r.sucio_desde = r.sucio_hasta = 0;
    }
  }
  orden_.clear();
}

void PaginasRetenidas::olvidar(std::uint64_t offset, std::uint64_t n) {
  for (Ranura& r : ranuras_) {
    if (vigente(r) && r.pagina() * kPagina < offset + n && (r.pagina() + 1) * kPagina > offset) {
      r.clave = 0;
    }
  }
}

void PaginasRetenidas::olvidar_todo() {
  for (std::size_t i : orden_) ranuras_[i].sucio_desde = ranuras_[i].sucio_hasta = 0;
  orden_.clear();
  // A new round makes every slot stale at once.
  if (++vuelta_ == std::uint64_t{1} << (64 - kBitsClave)) {
    ranuras_.fill(Ranura{});
    vuelta_ = 1;
  }
}

bool PaginasRetenidas::fallar() {
  fallida_ = true;
  olvidar_todo();
  return false;
}

void PaginasRetenidas::soltar() {
  olvidar_todo();
  suelta_ = true;
  aviso_ = nullptr;
}

void PaginasRetenidas::retomar(std::unique_ptr<ArchivoImagen> base, bool* aviso) {
  olvidar_todo();
  base_ = std::move(base);
  tamano_ = base_ ? base_->tamano() : 0;
  aviso_ = aviso;
  fallida_ = false;
  suelta_ = base_ == nullptr;
  directo_ = base_ != nullptr && base_->en_memoria();
}

}  // namespace tovarn
