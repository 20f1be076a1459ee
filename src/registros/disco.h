// The 79-byte disk header at offset 0 of every disk image.
#pragma once

#include <array>

#include "registros/registro.h"

namespace tovarn {

struct Disco : Registro<79> {
  static constexpr Campo nombre{"nombre", 0, 52};
  static constexpr Campo tamano{"tamano", 52, 9};
  static constexpr Campo particiones{"particiones", 61, 9};
  static constexpr Campo inicio_mbr{"inicio_mbr", 70, 9};
  static constexpr std::array kCampos{nombre, tamano, particiones, inicio_mbr};
};

// Where the boot record lies: right after the header, a fixed constant of the system.
inline constexpr long long kOffsetMbr = 79;

}  // namespace tovarn
