// Bounds-checked access to an open disk image, and what every image does by default.
#include "imagen/imagen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tovarn {

bool ArchivoImagen::poner_a_cero(std::uint64_t offset, std::uint64_t n) {
  constexpr std::uint64_t kTrozo = 1 << 20;
  // Sized by the smaller of the two, so a short zeroing allocates only what it needs; for n = 0
  // the loop never runs and the result is true.
  std::vector<unsigned char> ceros(static_cast<std::size_t>(std::min(n, kTrozo)), 0);
  while (n > 0) {
    std::uint64_t k = std::min(n, kTrozo);
    if (!escribir(offset, ceros.data(), static_cast<std::size_t>(k))) return false;
    offset += k;
    n -= k;
  }
  return true;
}

bool ArchivoImagen::ver(std::uint64_t, std::size_t, const unsigned char*& vista) {
  vista = nullptr;
  return true;
}

void ArchivoImagen::soltar_vista(std::uint64_t, std::size_t) {}

void ArchivoImagen::anticipar(std::uint64_t, std::size_t) {}

ArchivoImagen::Tramo ArchivoImagen::con_datos(std::uint64_t offset) {
  return {offset, tamano()};
}

// Also the way BytesArchivo zeroes when fallocate refuses. A page lost during the memset does not
// show in the result here: ArchivoEnBytes::poner_a_cero looks at perdidos afterwards.
bool BytesImagen::poner_a_cero(std::uint64_t offset, std::uint64_t n) {
  if (n == 0) return true;
  unsigned char* p = en(offset, static_cast<std::size_t>(n));
  if (p == nullptr) return false;
  std::memset(p, 0, static_cast<std::size_t>(n));
  return true;
}

// bytes_ is declared before tamano_, so it is already set when its size is read; the parameter has
// been moved from by then. bytes must not be null.
ArchivoEnBytes::ArchivoEnBytes(std::shared_ptr<BytesImagen> bytes)
    : bytes_(std::move(bytes)), tamano_(bytes_->tamano()) {}

bool ArchivoEnBytes::leer(std::uint64_t offset, unsigned char* destino, std::size_t n) {
  if (!dentro(offset, n)) return false;
  // An empty transfer has nothing to copy, and its pointers may be null, but a loss found earlier
  // still makes it fail.
  if (n == 0) return !bytes_->perdidos();
  const unsigned char* p = bytes_->en(offset, n);
  if (p == nullptr) return false;
  std::memcpy(destino, p, n);
  // Looked at after the copy, because a page found gone is replaced by zeros and memcpy ends
  // normally: only the mark tells. On false, destino may already hold such zeros.
  return !bytes_->perdidos();
}

bool ArchivoEnBytes::escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) {
  if (!dentro(offset, n) || !bytes_->escribibles() || bytes_->perdidos()) return false;
  if (n == 0) return true;
  unsigned char* p = bytes_->en(offset, n);
  if (p == nullptr) return false;
  std::memcpy(p, origen, n);
  return !bytes_->perdidos();
}

bool ArchivoEnBytes::poner_a_cero(std::uint64_t offset, std::uint64_t n) {
  if (!dentro(offset, n) || !bytes_->escribibles() || bytes_->perdidos()) return false;
  // The second look catches a page lost while the zeros were being filled in through the mapping.
  return bytes_->poner_a_cero(offset, n) && !bytes_->perdidos();
}

bool ArchivoEnBytes::ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) {
  vista = nullptr;
  if (!dentro(offset, n) || bytes_->perdidos()) return false;
  // An empty view succeeds with vista null, so a null vista alone is no sign of failure.
  if (n == 0) return true;
  vista = bytes_->en(offset, n);
  return vista != nullptr;
}

void ArchivoEnBytes::soltar_vista(std::uint64_t offset, std::size_t n) {
  if (dentro(offset, n)) bytes_->soltar(offset, n);
}

void ArchivoEnBytes::anticipar(std::uint64_t offset, std::size_t n) {
  if (dentro(offset, n)) bytes_->anticipar(offset, n);
}

ArchivoImagen::Tramo ArchivoEnBytes::con_datos(std::uint64_t offset) {
  // Answered here because the bytes' con_datos expects an offset inside the image.
  if (offset >= tamano_) return {tamano_, tamano_};
  return bytes_->con_datos(offset);
}

std::unique_ptr<ArchivoImagen> EntornoImagenes::abrir_lectura(const std::string& ruta,
                                                              Apertura& estado) {
  auto archivo = abrir(ruta);
  estado = archivo ? Apertura::kAbierta : Apertura::kNoExiste;
  return archivo;
}

Imagen::Imagen(std::unique_ptr<ArchivoImagen> archivo)
    : archivo_(std::move(archivo)), tamano_(archivo_ ? archivo_->tamano() : 0) {
  if (!archivo_) throw DiscoDanado("no se pudo abrir la imagen");
}

// Negative values are refused before the casts, which would turn them into huge ones, and the
// subtraction cannot wrap as offset + n could. With tamano_ = 1000 and offset 990, n = 10 fits and
// 11 does not; offset 1000 with n = 0 is inside.
bool Imagen::contiene(long long offset, long long n) const {
  return offset >= 0 && n >= 0 && static_cast<std::uint64_t>(offset) <= tamano_ &&
         static_cast<std::uint64_t>(n) <= tamano_ - static_cast<std::uint64_t>(offset);
}

void Imagen::comprobar(long long offset, long long n, const char* que) const {
  if (!contiene(offset, n)) {
    throw DiscoDanado(std::string(que) + " fuera de la imagen en el byte " +
                      std::to_string(offset));
  }
}

void Imagen::leer(long long offset, std::span<unsigned char> destino) {
  comprobar(offset, static_cast<long long>(destino.size()), "lectura");
  if (!archivo_->leer(static_cast<std::uint64_t>(offset), destino.data(), destino.size())) {
    throw DiscoDanado("fallo de lectura en el byte " + std::to_string(offset));
  }
}

const unsigned char* Imagen::ver(long long offset, long long n) {
  comprobar(offset, n, "lectura");
  const unsigned char* vista = nullptr;
  if (!archivo_->ver(static_cast<std::uint64_t>(offset), static_cast<std::size_t>(n), vista)) {
    throw DiscoDanado("fallo de lectura en el byte " + std::to_string(offset));
  }
  return vista;
}

// Only a hint, so a range outside the image is ignored instead of thrown as damage.
void Imagen::soltar_vista(long long offset, long long n) {
  if (contiene(offset, n) && n > 0) {
    archivo_->soltar_vista(static_cast<std::uint64_t>(offset), static_cast<std::size_t>(n));
  }
}

void Imagen::anticipar(long long offset, long long n) {
  if (contiene(offset, n) && n > 0) {
    archivo_->anticipar(static_cast<std::uint64_t>(offset), static_cast<std::size_t>(n));
  }
}

Imagen::Tramo Imagen::con_datos(long long offset, long long fin) {
  // A fin before offset gives a negative length and is thrown as damage too.
  comprobar(offset, fin - offset, "lectura");
  if (offset == fin) return {fin, fin};
  ArchivoImagen::Tramo t = archivo_->con_datos(static_cast<std::uint64_t>(offset));
  // Whatever the file answers, the stretch stays inside [offset, fin) and is not empty
  // before fin, so that a scan that follows the stretches always moves on.
  const auto ufin = static_cast<std::uint64_t>(fin);
  // For [100, 200), an answer of {150, 400} becomes {150, 200}, and {300, 400} becomes {200, 200}:
  // only zeros up to fin.
  std::uint64_t desde = std::clamp(t.desde, static_cast<std::uint64_t>(offset), ufin);
  std::uint64_t hasta = std::clamp(t.hasta, desde, ufin);
  // An answer of {120, 120} becomes {120, 200}: what is unclear counts as data and gets read.
  if (desde < ufin && hasta == desde) hasta = ufin;
  return {static_cast<long long>(desde), static_cast<long long>(hasta)};
}

void Imagen::escribir(long long offset, std::span<const unsigned char> origen) {
  comprobar(offset, static_cast<long long>(origen.size()), "escritura");
  if (!archivo_->escribir(static_cast<std::uint64_t>(offset), origen.data(), origen.size())) {
    throw DiscoDanado("fallo de escritura en el byte " + std::to_string(offset));
  }
}

void Imagen::escribir_ceros(long long offset, long long n) {
  comprobar(offset, n, "escritura");
  if (!archivo_->poner_a_cero(static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(n))) {
    throw DiscoDanado("fallo de escritura en el byte " + std::to_string(offset));
  }
}

}  // namespace tovarn
