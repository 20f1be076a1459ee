// Reading EXT3 records one at a time and keeping the last ones read.
#include "ext3/tramos.h"

#include <cstring>
#include <string>

#include "imagen/errores.h"

namespace tovarn {

std::span<const unsigned char> TramosRegistros::guardado(long long k) const {
  for (const Copia& c : copias_) {
    if (c.k == k && k != 0) return {c.bytes.get(), tamano_};
  }
  return {};
}

std::span<const unsigned char> TramosRegistros::leer(Imagen& imagen, long long k) {
  if (std::span<const unsigned char> r = guardado(k); !r.empty()) return r;
  if (k < 1 || k > n_) throw DiscoDanado("registro fuera de su region: " + std::to_string(k));
  Copia& c = copias_[proximo_];
  proximo_ = (proximo_ + 1) % kCopias;
  if (!c.bytes) c.bytes.reset(new unsigned char[tamano_]);
  c.k = 0;  // not valid until read
  imagen.leer(inicio_ + (k - 1) * static_cast<long long>(tamano_),
              std::span<unsigned char>(c.bytes.get(), tamano_));
  c.k = k;
  return {c.bytes.get(), tamano_};
}

void TramosRegistros::escrito(long long k, std::span<const unsigned char> bytes) {
  for (Copia& c : copias_) {
    if (c.k == k && k != 0) std::memcpy(c.bytes.get(), bytes.data(), tamano_);
  }
}

void TramosRegistros::olvidar() {
  for (Copia& c : copias_) c.k = 0;
}

}  // namespace tovarn
