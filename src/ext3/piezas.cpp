// Cutting contents into pieces and building the records that hold them.
#include "ext3/piezas.h"

#include "registros/texto.h"

namespace tovarn {

// Cuts a content into the views that an inode and its continuation need, reads a piece back out of
// a block, and builds the records that hold them. The views in Trozos point into the caller's
// text, which has to outlive them, whereas pieza_de returns a string of its own.
Trozos cortar(std::string_view contenido) {
  Trozos t;
  std::string_view c = contenido.substr(0, static_cast<std::size_t>(getsize(contenido)));
  t.longitud = static_cast<long long>(c.size());
  for (std::size_t k = 0; k < t.piezas.size(); ++k) {
    // A piece that would start at or past the end stays an empty view: 70 characters put 64 in
    // piece 0 and 6 in piece 1.
    std::size_t desde = k * kCaracteresPorBloque;
    if (desde < c.size()) t.piezas[k] = c.substr(desde, kCaracteresPorBloque);
  }
  if (c.size() > static_cast<std::size_t>(kCaracteresPorInodo)) {
    t.resto = c.substr(kCaracteresPorInodo);
    t.n = 5;
  } else {
    // Rounds up: 0 characters give 0, 64 give 1, 65 give 2. Exactly 256 give 4, since it takes a
    // 257th to leave a remainder.
    t.n = static_cast<int>((t.longitud + kCaracteresPorBloque - 1) / kCaracteresPorBloque);
  }
  return t;
}

std::string_view vista_pieza(std::span<const unsigned char> bloque) {
  std::span<const unsigned char> campo = bloque.subspan(Bloque::data.offset, Bloque::data.ancho);
  std::string_view data(reinterpret_cast<const char*>(campo.data()), campo.size());
  return data.substr(0, static_cast<std::size_t>(getsize(data)));
}

std::string pieza_de(const Bloque& bloque) {
  return std::string(vista_pieza(bloque.bytes));
}

Bloque bloque_con(std::string_view pieza) {
  Bloque b;
  b.poner(Bloque::data, pieza);
  b.poner(Bloque::estado, "1");
  return b;
}

Bloque bloque_libre() {
  Bloque b;
  b.poner(Bloque::estado, "0");
  return b;
}

Inodo inodo_libre(long long k, const std::string& fecha) {
  Inodo i;
  i.poner(Inodo::id, k);
  i.poner(Inodo::i_date_mod, fecha);
  i.poner(Inodo::i_tam_archivo, "0");
  i.poner(Inodo::i_asig_bloques, "0");
  i.poner(Inodo::i_time_last_access, kFechaNula);
  i.poner(Inodo::i_ctime, fecha);
  for (const Campo& c : Inodo::kBloques) i.poner(c, "0");
  i.poner(Inodo::i_Iblock, "0");
  return i;
}

}  // namespace tovarn
