// Reading EXT3 records in runs and keeping the last runs read.
#include "ext3/tramos.h"

#include <algorithm>
#include <cstring>

namespace tovarn {

namespace {

// After the first miss a run is kPrimerTramo bytes, doubling up to kMaximoTramo.
constexpr std::size_t kPrimerTramo = 4096;
constexpr std::size_t kMaximoTramo = 32768;

}  // namespace

std::span<const unsigned char> TramosRegistros::guardado(long long k) const {
  for (const Tramo& t : tramos_) {
    if (t.tiene(k)) {
      return {t.bytes.get() + static_cast<std::size_t>(k - t.primero) * tamano_, tamano_};
    }
  }
  return {};
}

std::span<const unsigned char> TramosRegistros::leer(Imagen& imagen, long long k) {
  if (std::span<const unsigned char> r = guardado(k); !r.empty()) return r;
  long long cuantos = 1;
  if (fallos_ > 0) {
    std::size_t bytes = std::min(kMaximoTramo, kPrimerTramo << std::min(fallos_ - 1, 8));
    cuantos = static_cast<long long>(std::max<std::size_t>(1, bytes / tamano_));
  }
  ++fallos_;
  cuantos = std::min(cuantos, n_ - k + 1);
  Tramo& t = tramos_[proximo_];
  proximo_ = (proximo_ + 1) % kTramos;
  std::size_t largo = static_cast<std::size_t>(cuantos) * tamano_;
  if (t.capacidad < largo) {
    // Every slot is made as large as any run, so that it is allocated once.
    std::size_t capacidad = std::max(largo, kMaximoTramo);
    t.bytes.reset(new unsigned char[capacidad]);
    t.capacidad = capacidad;
  }
  t.cuantos = 0;  // not valid until read
  imagen.leer(inicio_ + (k - 1) * static_cast<long long>(tamano_),
              std::span<unsigned char>(t.bytes.get(), largo));
  t.primero = k;
  t.cuantos = cuantos;
  return {t.bytes.get(), tamano_};
}

void TramosRegistros::escrito(long long k, std::span<const unsigned char> bytes) {
  for (Tramo& t : tramos_) {
    if (t.tiene(k)) {
      std::memcpy(t.bytes.get() + static_cast<std::size_t>(k - t.primero) * tamano_, bytes.data(),
                  tamano_);
    }
  }
}

void TramosRegistros::olvidar() {
  for (Tramo& t : tramos_) t.cuantos = 0;
}

}  // namespace tovarn
