// Growing the room of a text being built.
#include "consola/texto_creciente.h"

#include <algorithm>
#include <cstring>

namespace tovarn {

void TextoCreciente::crecer(std::size_t n) {
  std::size_t capacidad = std::max({capacidad_ * 2, usado_ + n, std::size_t{4096}});
  std::unique_ptr<char[]> nuevo(new char[capacidad]);
  if (usado_ > 0) std::memcpy(nuevo.get(), buf_.get(), usado_);
  buf_ = std::move(nuevo);
  capacidad_ = capacidad;
}

}  // namespace tovarn
