// Text length, the name rules and formatting into a string.
#include "registros/texto.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tovarn {

int getsize(std::string_view texto) {
  // Every piece of every content read is measured: two memchr scans cost a quarter of
  // a byte loop (45 M of the long EXT3 session's 200 M instructions with the loop).
  std::size_t n = texto.size();
  if (const void* nul = std::memchr(texto.data(), '\0', n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(nul) - texto.data());
  }
  if (const void* del = std::memchr(texto.data(), 0x7f, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(del) - texto.data());
  }
  return static_cast<int>(n);
}

bool tiene_control(std::string_view texto) {
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto b = static_cast<unsigned char>(texto[i]);
    if (b < 0x20 || b == 0x7f) return true;
    if (b == 0xc2 && i + 1 < texto.size()) {
      const auto siguiente = static_cast<unsigned char>(texto[i + 1]);
      if (siguiente >= 0x80 && siguiente <= 0x9f) return true;
    }
  }
  return false;
}

bool nombre_de_disco_valido(std::string_view nombre) {
  constexpr std::size_t kNombreMaximo = 50;
  return !nombre.empty() && nombre.size() <= kNombreMaximo &&
         nombre.find('/') == std::string_view::npos && !tiene_control(nombre) && nombre != "." &&
         nombre != "..";
}

std::string formato(const char* plantilla, ...) {
  va_list args;
  va_start(args, plantilla);
  va_list medida;
  va_copy(medida, args);
  const int n = std::vsnprintf(nullptr, 0, plantilla, medida);
  va_end(medida);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, plantilla, args);
  va_end(args);
  return out;
}

}  // namespace tovarn
