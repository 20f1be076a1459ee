// How a content is cut into 64-character pieces, four per inode, the rest going to a
// continuation inode; and the records that hold pieces and free entries.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "registros/ext3.h"

namespace tovarn {

inline constexpr long long kCaracteresPorBloque = 64;
inline constexpr long long kBloquesPorInodo = 4;
inline constexpr long long kCaracteresPorInodo = kCaracteresPorBloque * kBloquesPorInodo;

struct Trozos {
  long long longitud = 0;                  // L, as the text length counts it
  std::array<std::string_view, 4> piezas;  // characters 0..255, 64 per piece
  std::string_view resto;                  // characters 256 on
  int n = 0;  // the piece of the last character: 0 empty, 1..4, 5 with a remainder
};

// The content is taken up to its first NUL or byte 127.
Trozos cortar(std::string_view contenido);

// A block's piece: its data up to the first NUL or byte 127, at most 64 characters.
// The view reads the bytes of a whole block record in place.
std::string_view vista_pieza(std::span<const unsigned char> bloque);
std::string pieza_de(const Bloque& bloque);
// A block in use holding a piece, and a released block.
Bloque bloque_con(std::string_view pieza);
Bloque bloque_libre();
// An inode in the free form the formatter and a released continuation leave.
Inodo inodo_libre(long long k, const std::string& fecha);

// A direct block field as a number.
inline long long bloque_directo(const Inodo& inodo, int pieza) {
  return inodo.numero(Inodo::kBloques[static_cast<std::size_t>(pieza)]);
}

}  // namespace tovarn
