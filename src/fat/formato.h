// The FAT formatter: a partition laid out in one sequential pass.
#pragma once

#include <string_view>

#include "imagen/imagen.h"
#include "registros/fat_layout.h"

namespace tovarn {

// The layout of a FAT partition of `tamano` bytes at absolute offset `inicio`, checked
// to lie inside the image (DiscoDanado otherwise). Nothing is written.
FatLayout ubicar_formato_fat(Imagen& imagen, long long tamano, long long inicio);

// Lays out the partition `l` (from ubicar_formato_fat with the same `tamano`): writes
// the boot (root `raiz`, the protection's `usuario` and `password`, empty for none,
// created `fecha`), n free table records, n free data records and an empty journal, and
// adds 1 to the header's `particiones`. The partition uses l.usados() = n * 1471 + 345
// bytes.
void formatear_fat(Imagen& imagen, const FatLayout& l, long long tamano, std::string_view raiz,
                   std::string_view usuario, std::string_view password, std::string_view fecha);

}  // namespace tovarn
