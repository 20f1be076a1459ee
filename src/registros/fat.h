// The FAT records: boot, table entry and data record, each with its table of fields.
#pragma once

#include <array>

#include "registros/registro.h"

namespace tovarn {

// Each offset is the previous offset plus its width, and the last field ends at 336 + 9 = 345, the
// record size. Keep that sum when changing a width: an overlap inside the record goes unnoticed,
// since the codec only rejects a field that passes the record's end.
struct Boot : Registro<345> {
  static constexpr Campo raiz{"raiz", 0, 52};
  static constexpr Campo usuario{"usuario", 52, 52};
  static constexpr Campo password{"password", 104, 52};
  // abrir_fat derives n from this size, not from the counters that follow: 15055 gives (15055 -
  // 345) / 1471 = 10. Nine digits fill the field with no terminator, so 999999999 is the largest
  // value it takes; writing a longer number throws.
  static constexpr Campo tamano_sistema{"tamano_sistema", 156, 9};
  static constexpr Campo tablas_usadas{"tablas_usadas", 165, 9};
  static constexpr Campo bloques_usados{"bloques_usados", 174, 9};
  static constexpr Campo logs_usados{"logs_usados", 183, 9};
  static constexpr Campo siguiente_tabla_libre{"siguiente_tabla_libre", 192, 9};
  static constexpr Campo siguiente_bloque_libre{"siguiente_bloque_libre", 201, 9};
  static constexpr Campo siguiente_log_libre{"siguiente_log_libre", 210, 9};
  static constexpr Campo tablas_libres{"tablas_libres", 219, 9};
  static constexpr Campo bloques_libres{"bloques_libres", 228, 9};
  static constexpr Campo logs_libres{"logs_libres", 237, 9};
  static constexpr Campo fecha_creacion{"fecha_creacion", 246, 18};
  static constexpr Campo fecha_montaje{"fecha_montaje", 264, 18};
  static constexpr Campo contador_montajes{"contador_montajes", 282, 9};
  // The three starts are relative to the partition and must equal what n gives, or abrir_fat
  // throws: for n = 10 they are 345, 1955 and 2675.
  static constexpr Campo inicio_tablas{"inicio_tablas", 291, 9};
  static constexpr Campo inicio_bloques{"inicio_bloques", 300, 9};
  static constexpr Campo inicio_log{"inicio_log", 309, 9};
  static constexpr Campo tamano_tabla{"tamano_tabla", 318, 9};
  static constexpr Campo tamano_bloque{"tamano_bloque", 327, 9};
  static constexpr Campo tamano_log{"tamano_log", 336, 9};
  static constexpr std::array kCampos{raiz,
                                      usuario,
                                      password,
                                      tamano_sistema,
                                      tablas_usadas,
                                      bloques_usados,
                                      logs_usados,
                                      siguiente_tabla_libre,
                                      siguiente_bloque_libre,
                                      siguiente_log_libre,
                                      tablas_libres,
                                      bloques_libres,
                                      logs_libres,
                                      fecha_creacion,
                                      fecha_montaje,
                                      contador_montajes,
                                      inicio_tablas,
                                      inicio_bloques,
                                      inicio_log,
                                      tamano_tabla,
                                      tamano_bloque,
                                      tamano_log};
};

// The record size is part of the disk layout: it sets the step between table records, the start of
// the data region and, through kFatUnidad, how many records a partition gets.
struct Tabla : Registro<161> {
  static constexpr Campo estado{"estado", 0, 3};
  static constexpr Campo nombre{"nombre", 3, 52};
  static constexpr Campo tipo{"tipo", 55, 6};
  static constexpr Campo padre{"padre", 61, 52};
  static constexpr Campo primer_bloque{"primer_bloque", 113, 9};
  // Three bytes hold at most 999, the value of kFatNivelMaximo; writing 1000 throws, so the two
  // must change together.
  static constexpr Campo nivel{"nivel", 122, 3};
  static constexpr Campo fecha_creacion{"fecha_creacion", 125, 18};
  static constexpr Campo fecha_modificacion{"fecha_modificacion", 143, 18};
  static constexpr std::array kCampos{estado,        nombre, tipo,           padre,
                                      primer_bloque, nivel,  fecha_creacion, fecha_modificacion};
};

// The longest entry name: what a table record's `nombre` holds with its terminator (51
// bytes). Every entry name, on either file system, keeps to it, so that the mirror can
// hold it.
inline constexpr std::size_t kNombreEntradaMaximo = Tabla::nombre.ancho - 1;

// The longest user name or password: what the boot's fields hold with a terminator.
inline constexpr std::size_t kCredencialMaxima = Boot::usuario.ancho - 1;
// kCredencialMaxima is computed from usuario alone, so this stops the build if password ever gets
// another width and the shared limit no longer fits it.
static_assert(Boot::password.ancho == Boot::usuario.ancho);

struct Datos : Registro<72> {
  static constexpr Campo estado{"estado", 0, 3};
  // A piece of exactly 51 bytes fills the field and is read back whole without a terminator. Text
  // holding a NUL is refused by poner.
  static constexpr Campo data{"data", 3, 51};
  static constexpr Campo id{"id", 54, 9};
  // A zeroed field reads 0, which FatLayout::valido rejects because records are numbered from 1.
  static constexpr Campo siguiente{"siguiente", 63, 9};
  static constexpr std::array kCampos{estado, data, id, siguiente};
};

}  // namespace tovarn
