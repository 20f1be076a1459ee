// Checking an EXT3 superblock against the layout it must describe.
#include "registros/ext3_layout.h"

#include <string>

namespace tovarn {

void Ext3Layout::comprobar_inodo(long long k) const {
  if (!inodo_valido(k)) throw DiscoDanado("numero de inodo invalido: " + std::to_string(k));
}

void Ext3Layout::comprobar_bloque(long long k) const {
  if (!bloque_valido(k)) throw DiscoDanado("numero de bloque invalido: " + std::to_string(k));
}

Ext3Layout abrir_ext3(Imagen& imagen, long long inicio, Superbloque* superbloque) {
  // numero reads an empty or non-numeric field as 0, so a blank superblock arrives at the count
  // check below as n = 0.
  auto sb = imagen.leer_registro<Superbloque>(inicio);
  long long n = sb.numero(Superbloque::cantidad_inodos);
  Ext3Layout l = Ext3Layout::para(inicio, n);
  if (n < 1 || sb.numero(Superbloque::cantidad_bloques) != n ||
      sb.numero(Superbloque::cantidad_logs) != n) {
    throw DiscoDanado("superbloque EXT3 con cantidades invalidas");
  }
  // For n = 10 the stored starts must be 205, 1535 and 2205, all counted from the partition's
  // start and not from the image's.
  if (sb.numero(Superbloque::inicio_inodos) != l.rel_inodos() ||
      sb.numero(Superbloque::inicio_bloques) != l.rel_bloques() ||
      sb.numero(Superbloque::inicio_bitacora) != l.rel_bitacora()) {
    throw DiscoDanado("superbloque EXT3 con inicios de region invalidos");
  }
  if (!imagen.contiene(inicio, l.usados())) {
    throw DiscoDanado("particion EXT3 fuera de la imagen");
  }
  // Copied out only once every check has passed, so a throw leaves the caller's superblock as it
  // was; abrir_fat differs here.
  if (superbloque != nullptr) *superbloque = sb;
  return l;
}

}  // namespace tovarn
