// The 1238-byte journal record, the same for both file systems.
#pragma once

#include <array>

#include "registros/registro.h"

namespace tovarn {

// Both layouts step through the journal by this size, so slot 3 starts 2476 bytes in. Widening a
// field moves every slot after the first and changes the n computed from a partition's size.
struct Log : Registro<1238> {
  static constexpr Campo estado{"estado", 0, 4};
  static constexpr Campo tipo_operacion{"tipo_operacion", 4, 53};
  static constexpr Campo es_carpeta{"es_carpeta", 57, 4};
  static constexpr Campo path{"path", 61, 643};
  static constexpr Campo contenido{"contenido", 704, 515};
  static constexpr Campo fecha_transaccion{"fecha_transaccion", 1219, 19};
  static constexpr std::array kCampos{estado, tipo_operacion, es_carpeta,
                                      path,   contenido,      fecha_transaccion};
};

}  // namespace tovarn
