// Records written one after another from an offset, gathered into runs: a large write (a
// formatter's regions) in few calls.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "imagen/imagen.h"

namespace tovarn {

class EscritorEnOrden {
 public:
  EscritorEnOrden(Imagen& img, long long offset);

  // Appends `bytes`; each run that fills is written out, whole records only.
  void agregar(std::span<const unsigned char> bytes);
  template <class R>
  void agregar(const R& registro, long long veces = 1) {
    for (long long i = 0; i < veces; ++i) agregar(std::span<const unsigned char>(registro.bytes));
  }
  // Writes out what is gathered. Called at the end: a write can fail (damage, thrown),
  // so it is never left to a destructor.
  void vaciar();

 private:
  // Runs of up to 64 KiB: a buffer of this size comes from memory the allocator reuses,
  // where one of 1 MiB was mapped afresh for each formatting, and each of its pages cost a
  // fault (a sixth of the time of a formatting in the sanitized fuzzing build).
  static constexpr std::size_t kRun = std::size_t{1} << 16;
  Imagen& img_;
  long long offset_;
  std::vector<unsigned char> buf_;
  std::size_t usado_ = 0;
};

}  // namespace tovarn
