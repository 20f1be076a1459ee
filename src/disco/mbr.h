// The boot record and the partition selector.
//
// The 53-byte `mbr` at offset 79 says where the two partitions begin and which file
// system the active one carries. Every partition-level operation finds its partition
// with `ubicar_particion`: a non-zero selector picks the active partition, 0 the mirror.
#pragma once

#include <array>

#include "registros/disco.h"
#include "imagen/imagen.h"
#include "registros/registro.h"

namespace tovarn {

struct Mbr : Registro<53> {
  static constexpr Campo inicio_activa{"inicio_activa", 0, 10};
  static constexpr Campo inicio_raid{"inicio_raid", 10, 10};
  static constexpr Campo sistema_archivos{"sistema_archivos", 20, 7};
  static constexpr Campo tipo_particion{"tipo_particion", 27, 12};
  static constexpr Campo activa{"activa", 39, 4};
  static constexpr Campo tamano_particion{"tamano_particion", 43, 10};
  static constexpr std::array kCampos{inicio_activa,  inicio_raid, sistema_archivos,
                                      tipo_particion, activa,      tamano_particion};
};

// The first partition starts right after the header and the boot record.
inline constexpr long long kInicioPrimeraParticion = 132;
// The second partition starts this many bytes after the first one's used size.
inline constexpr long long kSeparacionParticiones = 644;

enum class SistemaArchivos { kExt3, kFat };

struct Particion {
  long long inicio;  // absolute offset of the partition's first byte
  SistemaArchivos sistema;
};

Mbr leer_mbr(Imagen& imagen);

// True when the boot record names "EXT3" or "FAT": a disk whose layout was cut short
// names neither and is treated as blank.
bool mbr_nombra_sistema(const Mbr& mbr);

// The partition a selector names: non-zero the one at `inicio_activa` with the file
// system `sistema_archivos` names, 0 the one at `inicio_raid` with the other.
// Throws DiscoDanado when the start does not lie inside the image.
Particion ubicar_particion(const Mbr& mbr, int selector, const Imagen& imagen);
Particion ubicar_particion(Imagen& imagen, int selector);

}  // namespace tovarn
