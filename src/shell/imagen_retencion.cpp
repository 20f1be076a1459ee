// Holding an image open across the steps of one user action, and opening through it.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "shell/imagen.h"

namespace tovarn {

namespace {

// The held image's pages, kept for the length of the hold (one user action). Every
// write goes to the file at once and updates the pages it covers, so a read served from
// here returns exactly what the file holds; a write that fails forgets the pages it
// covers, since the file may then hold part of it. Large reads go straight to the file.
class ArchivoConPaginas : public ArchivoImagen {
 public:
  explicit ArchivoConPaginas(std::unique_ptr<ArchivoImagen> base)
      : base_(std::move(base)), tamano_(base_->tamano()) {}

  std::uint64_t tamano() const override { return tamano_; }

  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
    if (n > kDirecto || offset > tamano_ || n > tamano_ - offset) {
      return base_->leer(offset, destino, n);
    }
    while (n > 0) {
      std::uint64_t pagina = offset / kPagina;
      const unsigned char* datos = pagina_de(pagina);
      if (datos == nullptr) return false;
      std::size_t desde = static_cast<std::size_t>(offset % kPagina);
      std::size_t k = std::min(n, kPagina - desde);
      std::memcpy(destino, datos + desde, k);
      destino += k;
      offset += k;
      n -= k;
    }
    return true;
  }

  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override {
    bool ok = base_->escribir(offset, origen, n);
    if (n == 0) return ok;
    for (std::uint64_t p = offset / kPagina; p <= (offset + n - 1) / kPagina; ++p) {
      Ranura* rp = buscar(p);
      if (rp == nullptr) continue;
      Ranura& r = *rp;
      if (!ok) {
        r.pagina = kNinguna;
        continue;
      }
      std::uint64_t inicio = std::max(offset, p * kPagina);
      std::uint64_t fin = std::min(offset + n, (p + 1) * kPagina);
      std::memcpy(r.datos + (inicio - p * kPagina), origen + (inicio - offset),
                  static_cast<std::size_t>(fin - inicio));
    }
    return ok;
  }

  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override {
    for (Ranura& r : ranuras_) {
      if (r.pagina != kNinguna && r.pagina * kPagina < offset + n &&
          (r.pagina + 1) * kPagina > offset) {
        r.pagina = kNinguna;
      }
    }
    return base_->poner_a_cero(offset, n);
  }

 private:
  static constexpr std::size_t kPagina = 4096;
  static constexpr std::size_t kDirecto = 2 * kPagina;  // larger reads go to the file
  static constexpr std::size_t kRanuras = 128;          // pages kept (512 KiB)
  static constexpr std::uint64_t kNinguna = ~std::uint64_t{0};

  struct Ranura {
    std::uint64_t pagina = kNinguna;
    unsigned char* datos = nullptr;
  };

  // A page can be kept in one of two slots (its set), so a lookup is two comparisons;
  // a miss replaces the set's page used less recently. Two slots per set keep pages
  // that are often used together although they lie a multiple of the cache apart (the
  // disk's first page and the second partition's first page, for instance).
  static constexpr std::size_t kConjuntos = kRanuras / 2;
  Ranura* buscar(std::uint64_t p) {
    std::size_t c = p % kConjuntos;
    if (ranuras_[2 * c].pagina == p) return &ranuras_[2 * c];
    if (ranuras_[2 * c + 1].pagina == p) return &ranuras_[2 * c + 1];
    return nullptr;
  }

  const unsigned char* pagina_de(std::uint64_t p) {
    std::size_t c = p % kConjuntos;
    if (Ranura* h = buscar(p)) {
      reciente_[c] = static_cast<unsigned char>(h - &ranuras_[2 * c]);
      return h->datos;
    }
    std::size_t v = 2 * c + (reciente_[c] == 0 ? 1 : 0);
    reciente_[c] = static_cast<unsigned char>(v - 2 * c);
    Ranura& r = ranuras_[v];
    if (!memoria_) {
      memoria_.reset(new unsigned char[kRanuras * kPagina]);
      for (std::size_t i = 0; i < kRanuras; ++i) ranuras_[i].datos = memoria_.get() + i * kPagina;
    }
    std::uint64_t inicio = p * kPagina;
    std::size_t largo =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPagina, tamano_ - inicio));
    r.pagina = kNinguna;
    if (!base_->leer(inicio, r.datos, largo)) return nullptr;
    r.pagina = p;
    return r.datos;
  }

  std::unique_ptr<ArchivoImagen> base_;
  std::uint64_t tamano_;
  std::unique_ptr<unsigned char[]> memoria_;
  std::array<Ranura, kRanuras> ranuras_{};
  std::array<unsigned char, kRanuras / 2> reciente_{};
};

// The held image as one opening sees it. Sharing the ownership keeps the descriptor
// valid for an Imagen that outlives the hold.
class ArchivoCompartido : public ArchivoImagen {
 public:
  explicit ArchivoCompartido(std::shared_ptr<ArchivoImagen> base) : base_(std::move(base)) {}
  std::uint64_t tamano() const override { return base_->tamano(); }
  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
    return base_->leer(offset, destino, n);
  }
  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override {
    return base_->escribir(offset, origen, n);
  }
  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override {
    return base_->poner_a_cero(offset, n);
  }

 private:
  std::shared_ptr<ArchivoImagen> base_;
};

}  // namespace

std::unique_ptr<ArchivoImagen> EntornoImagenes::abrir(const std::string& ruta) {
  auto it = retenidas_.find(ruta);
  if (it == retenidas_.end()) return abrir_nueva(ruta);
  return std::make_unique<ArchivoCompartido>(it->second.archivo);
}

Retencion::Retencion(EntornoImagenes& entorno, std::string ruta) {
  auto it = entorno.retenidas_.find(ruta);
  if (it == entorno.retenidas_.end()) {
    std::unique_ptr<ArchivoImagen> abierto = entorno.abrir_nueva(ruta);
    if (!abierto) return;  // nothing to hold: every opening fails as before
    std::shared_ptr<ArchivoImagen> archivo =
        std::make_shared<ArchivoConPaginas>(std::move(abierto));
    it = entorno.retenidas_.emplace(ruta, EntornoImagenes::Retenida{std::move(archivo), 0}).first;
  }
  ++it->second.cuenta;
  entorno_ = &entorno;
  ruta_ = std::move(ruta);
}

Retencion::Retencion(Retencion&& otra) noexcept
    : entorno_(std::exchange(otra.entorno_, nullptr)), ruta_(std::move(otra.ruta_)) {}

Retencion& Retencion::operator=(Retencion&& otra) noexcept {
  if (this != &otra) {
    soltar();
    entorno_ = std::exchange(otra.entorno_, nullptr);
    ruta_ = std::move(otra.ruta_);
  }
  return *this;
}

Retencion::~Retencion() {
  soltar();
}

void Retencion::soltar() {
  if (entorno_ == nullptr) return;
  auto it = entorno_->retenidas_.find(ruta_);
  if (it != entorno_->retenidas_.end() && --it->second.cuenta == 0) entorno_->retenidas_.erase(it);
  entorno_ = nullptr;
}

}  // namespace tovarn
