// Fixed-size records of one EXT3 region, the last few read kept. The image keeps the
// pages of a user action in memory, so a record is read alone: reading the records
// around it as well only copies bytes that no one asked for. The copies kept let a
// walk read a record again, and a change tell which records it leaves as they were
// read, without going to the image.
//
// The copies are copies: whoever writes records of the region another way must call
// `olvidar` before reading again.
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
  // the next read.
  std::span<const unsigned char> leer(Imagen& imagen, long long k);
  // The bytes of record k when a kept copy holds them (empty otherwise): nothing is read.
  std::span<const unsigned char> guardado(long long k) const;
  // Keeps the copies of record k in step with a write of it.
  void escrito(long long k, std::span<const unsigned char> bytes);
  void olvidar();

 private:
  struct Copia {
    long long k = 0;  // 0: holds nothing
    std::unique_ptr<unsigned char[]> bytes;
  };
  static constexpr std::size_t kCopias = 2;

  long long inicio_;
  std::size_t tamano_;
  long long n_;
  std::array<Copia, kCopias> copias_;
  std::size_t proximo_ = 0;  // the copy replaced on the next miss
};

}  // namespace tovarn
