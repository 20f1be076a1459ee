// Reading a region of fixed-size records in large runs, for the verifier's scans.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "shell/imagen.h"

namespace tovarn::verificacion {

// The most bytes one read of a scan takes.
inline constexpr long long kTrozoLectura = 1 << 20;

// Calls f(k, bytes) for records k = 1..cuantos of R::kTamano bytes laid end to end from
// absolute offset `inicio`, reading about a MiB at a time. The caller has checked that
// the region lies inside the image (Imagen throws DiscoDanado otherwise).
template <class R, class F>
void recorrer_registros(Imagen& img, long long inicio, long long cuantos, F&& f) {
  constexpr long long kTamano = static_cast<long long>(R::kTamano);
  const long long por_lectura = std::max<long long>(1, kTrozoLectura / kTamano);
  std::vector<unsigned char> buf;
  for (long long k = 1; k <= cuantos; k += por_lectura) {
    long long m = std::min(por_lectura, cuantos - k + 1);
    buf.resize(static_cast<std::size_t>(m * kTamano));
    img.leer(inicio + (k - 1) * kTamano, buf);
    for (long long i = 0; i < m; ++i) {
      f(k + i, std::span<const unsigned char>(buf.data() + i * kTamano, R::kTamano));
    }
  }
}

}  // namespace tovarn::verificacion
