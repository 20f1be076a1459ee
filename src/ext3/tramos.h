// Fixed-size records of one EXT3 region read in runs: a miss reads the record asked for
// together with the records after it, so that walking a content (whose blocks and
// continuation inodes were taken lowest first, mostly in rising order) costs a few reads
// instead of one per record. The first miss reads the record alone; each later miss
// reads a longer run, up to a bound, and the last few runs are kept.
//
// The runs are copies: whoever writes records of the region another way must call
// `olvidar` before reading again.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "shell/imagen.h"

namespace tovarn {

class TramosRegistros {
 public:
  // Record k (1..n) lies at `inicio + (k - 1) * tamano`.
  TramosRegistros(long long inicio, std::size_t tamano, long long n)
      : inicio_(inicio), tamano_(tamano), n_(n) {}

  // The bytes of record k, which the caller has checked against the region.
  std::span<const unsigned char> leer(Imagen& imagen, long long k);
  // The bytes of record k when a kept run holds them (empty otherwise): nothing is read.
  std::span<const unsigned char> guardado(long long k) const;
  // Keeps the copies of record k in step with a write of it.
  void escrito(long long k, std::span<const unsigned char> bytes);
  void olvidar();

 private:
  struct Tramo {
    long long primero = 0;
    long long cuantos = 0;
    std::size_t capacidad = 0;
    std::unique_ptr<unsigned char[]> bytes;
    bool tiene(long long k) const { return k >= primero && k < primero + cuantos; }
  };
  static constexpr std::size_t kTramos = 4;

  long long inicio_;
  std::size_t tamano_;
  long long n_;
  std::array<Tramo, kTramos> tramos_;
  std::size_t proximo_ = 0;  // the run replaced on the next miss
  int fallos_ = 0;
};

}  // namespace tovarn
