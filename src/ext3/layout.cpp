// Checking an EXT3 superblock against the layout it must describe.
#include "ext3/layout.h"

#include <string>

namespace tovarn {

void Ext3Layout::comprobar_inodo(long long k) const {
  if (!inodo_valido(k)) throw DiscoDanado("numero de inodo invalido: " + std::to_string(k));
}

void Ext3Layout::comprobar_bloque(long long k) const {
  if (!bloque_valido(k)) throw DiscoDanado("numero de bloque invalido: " + std::to_string(k));
}

namespace {

// Whether field `c` reads as v. A field this program wrote holds v's digits (no leading
// zero) and zeros: those bytes are read as they stand; anything else is parsed as every
// number is.
bool vale(const Superbloque& sb, const Campo& c, long long v) {
  const unsigned char* p = sb.bytes.data() + c.offset;
  std::size_t largo = 0;
  long long leido = 0;
  while (largo < c.ancho && largo < 18 && p[largo] >= '0' && p[largo] <= '9') {
    leido = leido * 10 + (p[largo] - '0');
    ++largo;
  }
  const bool llano =
      largo > 0 && (p[0] != '0' || largo == 1) && (largo == c.ancho || p[largo] == 0);
  if (llano && leido == v) return true;
  return sb.numero(c) == v;
}

}  // namespace

Ext3Layout abrir_ext3(Imagen& imagen, long long inicio, Superbloque* superbloque) {
  auto sb = imagen.leer_registro<Superbloque>(inicio);
  long long n = sb.numero(Superbloque::cantidad_inodos);
  Ext3Layout l = Ext3Layout::para(inicio, n);
  if (n < 1 || !vale(sb, Superbloque::cantidad_bloques, n) ||
      !vale(sb, Superbloque::cantidad_logs, n)) {
    throw DiscoDanado("superbloque EXT3 con cantidades invalidas");
  }
  if (!vale(sb, Superbloque::inicio_inodos, l.rel_inodos()) ||
      !vale(sb, Superbloque::inicio_bloques, l.rel_bloques()) ||
      !vale(sb, Superbloque::inicio_bitacora, l.rel_bitacora())) {
    throw DiscoDanado("superbloque EXT3 con inicios de region invalidos");
  }
  if (!imagen.contiene(inicio, l.usados())) {
    throw DiscoDanado("particion EXT3 fuera de la imagen");
  }
  if (superbloque != nullptr) *superbloque = sb;
  return l;
}

}  // namespace tovarn
