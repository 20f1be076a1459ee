// Fixed-size records of one EXT3 region, read by number. Where the image lies in memory
// (Imagen::ver) a record is seen in place and nothing is copied (keeping copies of the
// last two read instead cost the long EXT3 session 0.9% more instructions under
// callgrind); otherwise it is read into one of two copies. The numbers of the last two
// records read are kept, so that a change can tell which records it leaves as they were
// read without comparing the others.
//
// Whoever writes records of the region another way must call `olvidar` before reading
// again.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "imagen/imagen.h"

namespace tovarn {

class TramosRegistros {
 public:
  // Record k (1..n) lies at `inicio + (k - 1) * tamano`.
  TramosRegistros(long long inicio, std::size_t tamano, long long n)
      : inicio_(inicio), tamano_(tamano), n_(n) {}

  // The bytes of record k, which the caller has checked against the region: valid until
  // the next read or write.
  std::span<const unsigned char> leer(Imagen& imagen, long long k);
  // The bytes of record k when it is among the last read (empty otherwise).
  std::span<const unsigned char> guardado(Imagen& imagen, long long k);
  // Keeps the copies of record k in step with a write of it.
  void escrito(long long k, std::span<const unsigned char> bytes);
  void olvidar();

 private:
  struct Copia {
    long long k = 0;     // 0: holds nothing
    bool vista = false;  // record k is seen in place, not held in bytes
    std::unique_ptr<unsigned char[]> bytes;
  };
  static constexpr std::size_t kCopias = 2;

  long long inicio_;
  std::size_t tamano_;
  long long n_;
  std::array<Copia, kCopias> copias_;
  std::size_t proximo_ = 0;  // the copy replaced on the next miss

  Copia* buscar(long long k);
  long long posicion(long long k) const {
    return inicio_ + (k - 1) * static_cast<long long>(tamano_);
  }
};

}  // namespace tovarn
