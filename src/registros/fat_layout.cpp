// Checking a FAT boot against the layout it must describe.
#include "registros/fat_layout.h"

#include <string>

#include "imagen/errores.h"

namespace tovarn {

void FatLayout::comprobar_tabla(long long k) const {
  if (!valido(k)) throw DiscoDanado("numero de tabla invalido: " + std::to_string(k));
}

void FatLayout::comprobar_datos(long long k) const {
  if (!valido(k)) throw DiscoDanado("numero de bloque de datos invalido: " + std::to_string(k));
}

FatLayout abrir_fat(Imagen& imagen, long long inicio, Boot* boot) {
  // Read straight into the caller's boot when there is one: a throw leaves it unused.
  Boot propio;
  Boot& b = boot != nullptr ? *boot : propio;
  imagen.leer(inicio, b.bytes);
  long long n = FatLayout::n_para_tamano(leer_numero_campo(b.bytes, Boot::tamano_sistema));
  FatLayout l = FatLayout::para(inicio, n);
  if (leer_numero_campo(b.bytes, Boot::inicio_tablas) != l.rel_tablas() ||
      leer_numero_campo(b.bytes, Boot::inicio_bloques) != l.rel_bloques() ||
      leer_numero_campo(b.bytes, Boot::inicio_log) != l.rel_log()) {
    throw DiscoDanado("boot FAT con inicios de region invalidos");
  }
  if (!imagen.contiene(inicio, l.usados())) throw DiscoDanado("particion FAT fuera de la imagen");
  return l;
}

}  // namespace tovarn
