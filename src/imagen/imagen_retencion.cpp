// Holding an image open across the steps of one user action, and opening through it.
#include <exception>
#include <utility>

#include "imagen/imagen.h"
#include "imagen/imagen_paginas.h"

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
  bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) override {
    return base_->ver(offset, n, vista);
  }

 private:
  std::shared_ptr<ArchivoImagen> base_;
};

}  // namespace

std::unique_ptr<ArchivoImagen> EntornoImagenes::abrir(const std::string& ruta, Apertura& estado) {
  auto it = retenidas_.find(ruta);
  if (it == retenidas_.end()) return abrir_nueva(ruta, estado);
  estado = Apertura::kAbierta;
  return std::make_unique<ArchivoCompartido>(it->second.archivo);
}

void EntornoImagenes::vaciar_retenidas() {
  for (auto& retenida : retenidas_) retenida.second.archivo->vaciar();
  pendiente_ = false;
}

Retencion::Retencion(EntornoImagenes& entorno, std::string ruta) {
  auto it = entorno.retenidas_.find(ruta);
  if (it == entorno.retenidas_.end()) {
    Apertura estado = Apertura::kAbierta;
    std::unique_ptr<ArchivoImagen> abierto = entorno.abrir_nueva(ruta, estado);
    if (!abierto) return;  // nothing to hold: every opening fails as before
    std::shared_ptr<PaginasRetenidas> archivo = std::move(entorno.libre_);
    if (archivo) {
      archivo->retomar(std::move(abierto), &entorno.pendiente_);
    } else {
      archivo = std::make_shared<PaginasRetenidas>(std::move(abierto), &entorno.pendiente_);
    }
    it = entorno.retenidas_.emplace(ruta, EntornoImagenes::Retenida{std::move(archivo), 0}).first;
  }
  ++it->second.cuenta;
  entorno_ = &entorno;
  ruta_ = std::move(ruta);
  excepciones_ = std::uncaught_exceptions();
}

Retencion::Retencion(Retencion&& otra) noexcept
    : entorno_(std::exchange(otra.entorno_, nullptr)),
      ruta_(std::move(otra.ruta_)),
      excepciones_(otra.excepciones_) {}

Retencion::~Retencion() noexcept(false) {
  if (entorno_ == nullptr) return;
  auto it = entorno_->retenidas_.find(ruta_);
  if (it == entorno_->retenidas_.end() || --it->second.cuenta > 0) return;
  std::shared_ptr<PaginasRetenidas> archivo = std::move(it->second.archivo);
  entorno_->retenidas_.erase(it);
  // Whatever happens, the file is from now on used directly by any opening that
  // outlives the hold; with none, the pages and their memory serve the next hold.
  struct Soltar {
    EntornoImagenes& entorno;
    std::shared_ptr<PaginasRetenidas>& archivo;
    ~Soltar() {
      archivo->soltar();
      if (archivo.use_count() == 1) {
        archivo->retomar(nullptr, nullptr);  // closes the image
        entorno.libre_ = std::move(archivo);
      }
    }
  } soltar{*entorno_, archivo};
  if (std::uncaught_exceptions() <= excepciones_) {
    archivo->vaciar();  // a failure is damage, reported like any other
    return;
  }
  try {
    archivo->vaciar();
  } catch (const DiscoDanado&) {
    // The exception travelling already ends the operation; nothing more is written.
  }
}

}  // namespace tovarn
