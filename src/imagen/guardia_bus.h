// The guard against SIGBUS (see EntornoPosix in imagen.h): the table of the mappings of
// open images, and the handler that replaces a page found gone in one of them by zeros.
#ifndef TOVARN_IMAGEN_GUARDIA_BUS_H
#define TOVARN_IMAGEN_GUARDIA_BUS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tovarn::posix {

// One entry for each mapping of an open image, [desde, hasta) its addresses (hasta 0:
// the entry is free).
struct Guardada {
  std::atomic<std::uintptr_t> desde{0};
  std::atomic<std::uintptr_t> hasta{0};
  std::atomic<bool> escribible{false};
  std::atomic<bool> perdida{false};  // a page of it was found gone and replaced by zeros
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the SIGBUS handler reads and sets these");

// The entry for a new mapping; nullptr when there is none free or no handler. Its
// owner frees it (hasta, then desde, to 0) before the unmapping.
Guardada* guardar(void* mapa, std::size_t largo, bool escribible);

// The size of a page, known once an entry has been given out.
std::uintptr_t tamano_pagina_guardia();

}  // namespace tovarn::posix

#endif  // TOVARN_IMAGEN_GUARDIA_BUS_H
