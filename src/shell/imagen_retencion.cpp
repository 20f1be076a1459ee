// Holding an image open across the steps of one user action, and opening through it.
#include <utility>

#include "shell/imagen.h"

namespace tovarn {

namespace {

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
    std::shared_ptr<ArchivoImagen> archivo = entorno.abrir_nueva(ruta);
    if (!archivo) return;  // nothing to hold: every opening fails as before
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
