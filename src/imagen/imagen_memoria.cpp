// In-memory images with injectable faults.
#include "imagen/imagen_memoria.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "imagen/archivo_reporte.h"

namespace tovarn {

namespace {

// The buffer of an in-memory image, as its bytes (see BytesImagen): looked up at every
// access, so that a buffer that got shorter meanwhile is found short (and from then on
// lost, as a file that got shorter under its mapping) rather than read past its end.
class BytesMemoria final : public BytesImagen {
 public:
  BytesMemoria(std::vector<unsigned char>& datos, bool escribibles)
      : datos_(datos), tamano_(datos.size()), escribibles_(escribibles) {}
  std::uint64_t tamano() const override { return tamano_; }
  unsigned char* en(std::uint64_t offset, std::size_t n) override {
    if (perdidos_ || offset > datos_.size() || n > datos_.size() - offset) {
      perdidos_ = true;
      return nullptr;
    }
    return datos_.data() + offset;
  }
  bool perdidos() const override { return perdidos_; }
  bool escribibles() const override { return escribibles_; }

 private:
  std::vector<unsigned char>& datos_;
  std::uint64_t tamano_;
  bool escribibles_;
  bool perdidos_ = false;
};

// The environment's armed faults in front of an image's bytes, each access counted.
class ArchivoConFallos final : public ArchivoImagen {
 public:
  ArchivoConFallos(EntornoMemoria& entorno, std::vector<unsigned char>& datos, bool solo_lectura)
      : entorno_(entorno),
        datos_(datos),
        base_(std::make_shared<BytesMemoria>(datos, !solo_lectura)),
        solo_lectura_(solo_lectura) {}

  std::uint64_t tamano() const override { return base_.tamano(); }

  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
    ++entorno_.lecturas;
    if (entorno_.fallar_lectura > 0 && --entorno_.fallar_lectura == 0) return false;
    return base_.leer(offset, destino, n);
  }

  // A view counts as a read, and fails as one.
  bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) override {
    vista = nullptr;
    if (entorno_.sin_vistas) return true;
    ++entorno_.lecturas;
    if (entorno_.fallar_lectura > 0 && --entorno_.fallar_lectura == 0) return false;
    return base_.ver(offset, n, vista);
  }

  Tramo con_datos(std::uint64_t offset) override {
    if (!entorno_.con_huecos) return ArchivoImagen::con_datos(offset);
    constexpr std::uint64_t kPagina = 4096;
    const std::uint64_t n = datos_.size();
    auto en_cero = [&](std::uint64_t p) {
      auto inicio = datos_.begin() + static_cast<std::ptrdiff_t>(p * kPagina);
      auto fin = datos_.begin() + static_cast<std::ptrdiff_t>(std::min(n, (p + 1) * kPagina));
      return std::all_of(inicio, fin, [](unsigned char b) { return b == 0; });
    };
    std::uint64_t p = offset / kPagina;
    while (p * kPagina < n && en_cero(p)) ++p;
    if (p * kPagina >= n) return {n, n};
    std::uint64_t q = p + 1;
    while (q * kPagina < n && !en_cero(q)) ++q;
    return {std::max(offset, p * kPagina), std::min(n, q * kPagina)};
  }

  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override {
    return guardar(offset, n,
                   [&](std::uint64_t o, std::size_t k) { return base_.escribir(o, origen, k); });
  }

  // Zeros in chunks of kTrozoCeros bytes, each one write as the default's are (counted,
  // and failing, as one).
  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override {
    while (n > 0) {
      const auto k = static_cast<std::size_t>(std::min(n, kTrozoCeros));
      if (!guardar(offset, k,
                   [&](std::uint64_t o, std::size_t m) { return base_.poner_a_cero(o, m); })) {
        return false;
      }
      offset += k;
      n -= k;
    }
    return true;
  }

  bool asegurar_espacio() override {
    ++entorno_.espacio_asegurado;
    return !entorno_.sin_espacio;
  }

 private:
  static constexpr std::uint64_t kTrozoCeros = 1 << 20;

  // One write of n bytes at offset; copiar(offset, k) stores its first k bytes there.
  // An armed fault stores only the first half and fails, as a short write.
  template <class F>
  bool guardar(std::uint64_t offset, std::size_t n, F&& copiar) {
    ++entorno_.escrituras;
    if (solo_lectura_ || offset > tamano() || n > tamano() - offset) return false;
    if (entorno_.anotar_escritas && n > 0) {
      constexpr std::uint64_t kPagina = EntornoMemoria::kPaginaEscrita;
      for (std::uint64_t p = offset / kPagina; p <= (offset + n - 1) / kPagina; ++p) {
        entorno_.paginas_escritas.push_back(p);
      }
    }
    if (entorno_.fallar_escritura > 0 && --entorno_.fallar_escritura == 0) {
      if (n / 2 > 0 && !entorno_.fallar_sin_guardar) copiar(offset, n / 2);
      return false;
    }
    return copiar(offset, n);
  }

  EntornoMemoria& entorno_;
  std::vector<unsigned char>& datos_;
  ArchivoEnBytes base_;
  bool solo_lectura_;
};

}  // namespace

std::unique_ptr<ArchivoImagen> EntornoMemoria::abrir(const std::string& ruta, Apertura& estado) {
  auto it = imagenes_.find(ruta);
  estado = it == imagenes_.end() ? Apertura::kNoExiste
           : negar_escritura     ? Apertura::kNoEscribible
                                 : Apertura::kAbierta;
  if (estado != Apertura::kAbierta) return nullptr;
  return std::make_unique<ArchivoConFallos>(*this, it->second, false);
}

std::unique_ptr<ArchivoImagen> EntornoMemoria::abrir_lectura(const std::string& ruta,
                                                             Apertura& estado) {
  auto it = imagenes_.find(ruta);
  if (it == imagenes_.end()) {
    estado = Apertura::kNoExiste;
    return nullptr;
  }
  if (reservada(ruta)) {
    estado = Apertura::kEnUso;
    return nullptr;
  }
  estado = Apertura::kAbierta;
  return std::make_unique<ArchivoConFallos>(*this, it->second, true);
}

bool EntornoMemoria::crear(const std::string& ruta, std::uint64_t tamano) {
  if (fallar_creacion) {
    imagenes_.erase(ruta);
    return false;
  }
  imagenes_[ruta].assign(tamano, 0);
  return true;
}

namespace {

class ReservaMemoria : public ReservaImagen {
 public:
  ReservaMemoria(EntornoMemoria& entorno, std::set<std::string>& reservadas, std::string ruta)
      : entorno_(entorno), reservadas_(reservadas), ruta_(std::move(ruta)) {
    reservadas_.insert(ruta_);
  }
  ~ReservaMemoria() override { reservadas_.erase(ruta_); }
  ReservaMemoria(const ReservaMemoria&) = delete;
  ReservaMemoria& operator=(const ReservaMemoria&) = delete;

  // Read-only, behind the environment's faults, as abrir_lectura's, while the image is
  // still there.
  std::unique_ptr<ArchivoImagen> abrir_lectura() override {
    if (!entorno_.existe(ruta_)) return nullptr;
    return std::make_unique<ArchivoConFallos>(entorno_, entorno_.bytes(ruta_), true);
  }

 private:
  EntornoMemoria& entorno_;
  std::set<std::string>& reservadas_;
  std::string ruta_;
};

}  // namespace

Reserva EntornoMemoria::reservar(const std::string& ruta) {
  if (!existe(ruta)) return {EstadoReserva::kSinImagen, nullptr};
  if (reservada(ruta)) return {EstadoReserva::kEnUso, nullptr};
  return {EstadoReserva::kTomada, std::make_unique<ReservaMemoria>(*this, reservadas_, ruta)};
}

namespace {

// A real report file behind the environment's armed faults (or none, when reports go
// nowhere). After a fault every call fails, and the real file, never published, is removed
// with this object.
class ReporteConFallos : public ArchivoReporte {
 public:
  ReporteConFallos(EntornoMemoria& entorno, std::unique_ptr<ArchivoReporte> real)
      : entorno_(entorno), real_(std::move(real)) {}

  bool escribir(const char* datos, std::size_t n) override {
    if (fallido_) return false;
    if (entorno_.fallar_escritura_reporte > 0 && --entorno_.fallar_escritura_reporte == 0) {
      if (real_) real_->escribir(datos, n / 2);
      fallido_ = true;
      return false;
    }
    fallido_ = real_ && !real_->escribir(datos, n);
    return !fallido_;
  }

  bool publicar() override {
    if (fallido_ || entorno_.fallar_cierre_reporte) {
      fallido_ = true;
      return false;
    }
    return !real_ || real_->publicar();
  }

 private:
  EntornoMemoria& entorno_;
  std::unique_ptr<ArchivoReporte> real_;
  bool fallido_ = false;
};

}  // namespace

std::unique_ptr<ArchivoReporte> EntornoMemoria::crear_reporte(const std::string& ruta) {
  if (fallar_creacion_reporte) return nullptr;
  std::unique_ptr<ArchivoReporte> real;
  if (!reportes_sin_archivo) {
    real = EntornoImagenes::crear_reporte(ruta);
    if (!real) return nullptr;
  }
  return std::make_unique<ReporteConFallos>(*this, std::move(real));
}

}  // namespace tovarn
