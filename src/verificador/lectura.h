// Reading a region of fixed-size records in large runs, for the verifier's scans.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imagen/imagen.h"

namespace tovarn::verificacion {

// The most bytes one read of a scan takes where the image's bytes cannot be seen in place:
// small enough for the buffer to come from the allocator's reused memory rather than a
// fresh mapping, whose pages each cost a fault.
inline constexpr long long kTrozoLectura = 1 << 16;

// Calls f(k, bytes) for records k = 1..cuantos of R::kTamano bytes laid end to end from
// absolute offset `inicio`, kTrozoLectura bytes at a time: seen in place where the image
// offers them (Imagen::ver; nothing writes during a scan), else read into a buffer. The
// caller has checked that the region lies inside the image (Imagen throws DiscoDanado
// otherwise).
template <class R, class F>
void recorrer_registros(Imagen& img, long long inicio, long long cuantos, F&& f) {
  constexpr long long kTamano = static_cast<long long>(R::kTamano);
  const long long por_lectura = std::max<long long>(1, kTrozoLectura / kTamano);
  std::vector<unsigned char> buf;
  for (long long k = 1; k <= cuantos; k += por_lectura) {
    const long long m = std::min(por_lectura, cuantos - k + 1);
    const long long offset = inicio + (k - 1) * kTamano;
    const unsigned char* datos = img.ver(offset, m * kTamano);
    if (datos == nullptr) {
      buf.resize(static_cast<std::size_t>(m * kTamano));
      img.leer(offset, buf);
      datos = buf.data();
    }
    for (long long i = 0; i < m; ++i) {
      f(k + i, std::span<const unsigned char>(datos + i * kTamano, R::kTamano));
    }
  }
}

// The text pieces of some records of a region (those in use), by record number; a record
// whose piece was not kept reads as empty. Memory grows with what is kept only.
class Piezas {
 public:
  explicit Piezas(long long n)
      : inicio_(static_cast<std::size_t>(n), -1), largo_(static_cast<std::size_t>(n), 0) {}

  void guardar(long long k, std::string_view pieza) {
    auto i = static_cast<std::size_t>(k - 1);
    inicio_[i] = static_cast<std::int32_t>(texto_.size());
    largo_[i] = static_cast<std::uint8_t>(pieza.size());
    texto_.append(pieza);
  }
  std::string_view pieza(long long k) const {
    auto i = static_cast<std::size_t>(k - 1);
    if (inicio_[i] < 0) return {};
    return std::string_view(texto_).substr(static_cast<std::size_t>(inicio_[i]), largo_[i]);
  }

 private:
  std::string texto_;
  std::vector<std::int32_t> inicio_;
  std::vector<std::uint8_t> largo_;
};

}  // namespace tovarn::verificacion
