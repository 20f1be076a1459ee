// The lines of a folder content: "name number\n", line 1 "." (the folder), line 2 ".."
// (its parent), then the entries in the order they were added.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovarn {

struct LineaCarpeta {
  std::string_view nombre;  // the text before the first blank
  std::string_view numero;  // the text after it, up to the line end
};

// The content's lines in order (a last line without a line end counts).
std::vector<LineaCarpeta> partir_lineas(std::string_view contenido);

namespace lineas_interno {

inline constexpr std::size_t kPalabra = sizeof(std::uint64_t);

// The bytes of `w` equal to `c`, each marked by its top bit: the lowest mark is exactly
// the first of them (a mark above it may be false).
constexpr std::uint64_t iguales(std::uint64_t w, unsigned char c) {
  constexpr std::uint64_t kUnos = 0x0101010101010101ULL;
  std::uint64_t x = w ^ (kUnos * c);
  return (x - kUnos) & ~x & (kUnos << 7);
}

// The first byte from p, before fin, that is `a` (or `b`, when kDos); fin when none.
// Folder lines are short: a word is looked at at a time, not a call per search.
template <bool kDos>
const char* primero(const char* p, const char* fin, unsigned char a, unsigned char b) {
  if constexpr (std::endian::native == std::endian::little) {
    while (fin - p >= static_cast<std::ptrdiff_t>(kPalabra)) {
      std::uint64_t w;
      std::memcpy(&w, p, kPalabra);
      std::uint64_t m = iguales(w, a);
      if constexpr (kDos) m |= iguales(w, b);
      if (m != 0) return p + std::countr_zero(m) / 8;
      p += kPalabra;
    }
  }
  while (p != fin && static_cast<unsigned char>(*p) != a &&
         (!kDos || static_cast<unsigned char>(*p) != b)) {
    ++p;
  }
  return p;
}

}  // namespace lineas_interno

// Hands every line of the content to `visitar`, in order, as partir_lineas cuts them;
// stops early when `visitar` returns false.
template <class Visitar>
void cada_linea(std::string_view contenido, Visitar&& visitar) {
  using lineas_interno::primero;
  const char* p = contenido.data();
  const char* const fin = p + contenido.size();
  while (p != fin) {
    const char* q = primero<true>(p, fin, ' ', '\n');
    const char* nl = q;
    LineaCarpeta l{std::string_view(p, static_cast<std::size_t>(q - p)), {}};
    if (q != fin && *q == ' ') {
      nl = primero<false>(q + 1, fin, '\n', 0);
      l.numero = std::string_view(q + 1, static_cast<std::size_t>(nl - q - 1));
    }
    if (!visitar(l)) return;
    if (nl == fin) return;
    p = nl + 1;
  }
}

// Line k (from 0) of the content, as partir_lineas cuts it; nullopt when there is none.
std::optional<LineaCarpeta> linea_en(std::string_view contenido, std::size_t k);

// The line's number read as a leading decimal (0 when none).
long long leer_numero_campo(const LineaCarpeta& linea);

// Appends the line written again from its two parts, line end included, to `destino`.
void reconstruir_en(std::string& destino, const LineaCarpeta& linea);
// An entry line "%s %d\n".
std::string linea_de_entrada(std::string_view nombre, long long numero);

// True for the names of lines 1 and 2, which deletion and renaming never match.
bool es_punto(std::string_view nombre);

}  // namespace tovarn
