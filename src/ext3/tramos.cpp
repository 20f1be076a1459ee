// Reading EXT3 records one at a time, in place where the image allows it.
#include "ext3/tramos.h"

#include <cstring>
#include <string>

#include "imagen/errores.h"

namespace tovarn {

// Serves records through two slots replaced in turn, each remembering a number and either a
// private copy or the fact that the record is seen in place. Reads fill the slots, writes refresh
// the copies, and forgetting empties them. Number 0 marks an empty slot, so a search for it has to
// fail at once rather than match one.
TramosRegistros::Copia* TramosRegistros::buscar(long long k) {
  if (k == 0) return nullptr;
  for (Copia& c : copias_) {
    if (c.k == k) return &c;
  }
  return nullptr;
}

std::span<const unsigned char> TramosRegistros::guardado(Imagen& imagen, long long k) {
  Copia* c = buscar(k);
  if (c == nullptr) return {};
  if (!c->vista) return {c->bytes.get(), tamano_};
  // The slot stores no pointer for a record seen in place, so the image is asked for it again each
  // time.
  const unsigned char* v = imagen.ver(posicion(k), static_cast<long long>(tamano_));
  if (v == nullptr) return {};
  return {v, tamano_};
}

std::span<const unsigned char> TramosRegistros::leer(Imagen& imagen, long long k) {
  Copia* hallada = buscar(k);
  // A held copy can skip the range check, since a number enters a slot only after passing it.
  if (hallada != nullptr && !hallada->vista) return {hallada->bytes.get(), tamano_};
  if (k < 1 || k > n_) throw DiscoDanado("registro fuera de su region: " + std::to_string(k));
  const long long desde = posicion(k);
  if (const unsigned char* v = imagen.ver(desde, static_cast<long long>(tamano_))) {
    if (hallada == nullptr) {
      Copia& c = copias_[proximo_];
      proximo_ = (proximo_ + 1) % kCopias;
      c.k = k;
      c.vista = true;
    }
    return {v, tamano_};
  }
  // A number already in a slot reuses that slot, so one record never occupies both.
  Copia& c = hallada != nullptr ? *hallada : copias_[proximo_];
  if (hallada == nullptr) proximo_ = (proximo_ + 1) % kCopias;
  if (!c.bytes) c.bytes.reset(new unsigned char[tamano_]);
  // If the read throws, the slot is left empty instead of offering half-read bytes under a valid
  // number.
  c.k = 0;  // not valid until read
  c.vista = false;
  imagen.leer(desde, std::span<unsigned char>(c.bytes.get(), tamano_));
  c.k = k;
  return {c.bytes.get(), tamano_};
}

void TramosRegistros::escrito(long long k, std::span<const unsigned char> bytes) {
  for (Copia& c : copias_) {
    if (c.k == k && k != 0 && !c.vista) std::memcpy(c.bytes.get(), bytes.data(), tamano_);
  }
}

void TramosRegistros::olvidar() {
  // The buffers stay allocated for the next read.
  for (Copia& c : copias_) c.k = 0;
}

}  // namespace tovarn
