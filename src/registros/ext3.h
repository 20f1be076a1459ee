// The EXT3 records: superblock, inode and block, each with its table of fields.
#pragma once

#include <array>

#include "registros/registro.h"

namespace tovarn {

// Each Campo gives a name, an offset and a width in bytes. The fields touch with no gaps: each
// offset is the previous offset plus its width, and the last one ends at 176 + 9 = 185, the
// record's size. Changing a width shifts all that follow and makes existing images read wrongly.
struct Superbloque : Registro<185> {
  static constexpr Campo cantidad_inodos{"cantidad_inodos", 0, 9};
  static constexpr Campo cantidad_bloques{"cantidad_bloques", 9, 9};
  static constexpr Campo cantidad_logs{"cantidad_logs", 18, 9};
  static constexpr Campo tamano_bloque{"tamano_bloque", 27, 4};
  static constexpr Campo firma_disco{"firma_disco", 31, 7};
  static constexpr Campo bloques_libres{"bloques_libres", 38, 9};
  static constexpr Campo inodos_libres{"inodos_libres", 47, 9};
  static constexpr Campo logs_libres{"logs_libres", 56, 9};
  static constexpr Campo fecha_creacion{"fecha_creacion", 65, 19};
  static constexpr Campo fecha_montaje{"fecha_montaje", 84, 19};
  static constexpr Campo fecha_desmontaje{"fecha_desmontaje", 103, 19};
  // Nine digits bound the counter. When mounting, contar_montaje works out 10^9 from this width:
  // 999999998 becomes 999999999, while 999999999 is reported as damage because the next value
  // would not fit.
  static constexpr Campo numero_montajes{"numero_montajes", 122, 9};
  static constexpr Campo inicio_bitacora{"inicio_bitacora", 131, 9};
  static constexpr Campo inicio_inodos{"inicio_inodos", 140, 9};
  static constexpr Campo inicio_bloques{"inicio_bloques", 149, 9};
  static constexpr Campo siguiente_inodo_libre{"siguiente_inodo_libre", 158, 9};
  static constexpr Campo siguiente_bloque_libre{"siguiente_bloque_libre", 167, 9};
  // The system data display does not show this field; it searches the journal for the next slot
  // instead.
  static constexpr Campo siguiente_log_libre{"siguiente_log_libre", 176, 9};
  // Lists the fields in offset order; a field added above has to be added here too.
  static constexpr std::array kCampos{cantidad_inodos,
                                      cantidad_bloques,
                                      cantidad_logs,
                                      tamano_bloque,
                                      firma_disco,
                                      bloques_libres,
                                      inodos_libres,
                                      logs_libres,
                                      fecha_creacion,
                                      fecha_montaje,
                                      fecha_desmontaje,
                                      numero_montajes,
                                      inicio_bitacora,
                                      inicio_inodos,
                                      inicio_bloques,
                                      siguiente_inodo_libre,
                                      siguiente_bloque_libre,
                                      siguiente_log_libre};
};

// Same gapless layout as the superblock: the last field ends at 124 + 9 = 133.
struct Inodo : Registro<133> {
  // Mounting reads this field of the first inode to get the number of the root folder, then checks
  // it against the layout before using it.
  static constexpr Campo id{"id", 0, 9};
  static constexpr Campo i_tipo{"i_tipo", 9, 6};
  static constexpr Campo i_date_mod{"i_date_mod", 15, 19};
  static constexpr Campo i_tam_archivo{"i_tam_archivo", 34, 9};
  static constexpr Campo i_asig_bloques{"i_asig_bloques", 43, 9};
  // This date and i_ctime are 18 bytes wide, one less than i_date_mod, so a text that fills 19
  // bytes would not fit here. The null date has 16 characters and fits all three.
  static constexpr Campo i_time_last_access{"i_time_last_access", 52, 18};
  static constexpr Campo i_ctime{"i_ctime", 70, 18};
  static constexpr Campo i_block1{"i_block1", 88, 9};
  static constexpr Campo i_block2{"i_block2", 97, 9};
  static constexpr Campo i_block3{"i_block3", 106, 9};
  static constexpr Campo i_block4{"i_block4", 115, 9};
  // Kept out of kBloques, so code that walks the direct blocks does not take this field for a
  // fifth one.
  static constexpr Campo i_Iblock{"i_Iblock", 124, 9};
  static constexpr std::array kCampos{
      id,      i_tipo,   i_date_mod, i_tam_archivo, i_asig_bloques, i_time_last_access,
      i_ctime, i_block1, i_block2,   i_block3,      i_block4,       i_Iblock};
  // The four direct block fields, in piece order.
  static constexpr std::array kBloques{i_block1, i_block2, i_block3, i_block4};
};

// 64 bytes of data and 3 of state make 67. With four direct fields in an inode, the direct blocks
// hold at most 4 * 64 = 256 bytes of data.
struct Bloque : Registro<67> {
  static constexpr Campo data{"data", 0, 64};
  static constexpr Campo estado{"estado", 64, 3};
  static constexpr std::array kCampos{data, estado};
};

// The date text of a date never set.
inline constexpr const char* kFechaNula = "00/00/0000 00:00";

}  // namespace tovarn
