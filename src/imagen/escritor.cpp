// Records written one after another, in runs.
#include "imagen/escritor.h"

#include <cstring>

namespace tovarn {

EscritorEnOrden::EscritorEnOrden(Imagen& img, long long offset)
    : img_(img), offset_(offset), buf_(kRun) {}

void EscritorEnOrden::agregar(std::span<const unsigned char> bytes) {
  if (usado_ + bytes.size() > buf_.size()) {
    vaciar();
    // A record larger than a run is written alone.
    if (bytes.size() > buf_.size()) {
      img_.escribir(offset_, bytes);
      offset_ += static_cast<long long>(bytes.size());
      return;
    }
  }
  if (!bytes.empty()) std::memcpy(buf_.data() + usado_, bytes.data(), bytes.size());
  usado_ += bytes.size();
}

void EscritorEnOrden::vaciar() {
  if (usado_ == 0) return;
  img_.escribir(offset_, std::span<const unsigned char>(buf_.data(), usado_));
  offset_ += static_cast<long long>(usado_);
  usado_ = 0;
}

}  // namespace tovarn
