// Writing a folder's entry lines: each line cut once, its name numbered as a menu option.
#include "menus/ext3_menu_carpeta.h"

namespace tovarn {

MenuDeCarpeta::MenuDeCarpeta(std::string_view contenido) {
  lineas_.reserve(contenido.size() / 12 + 4);  // an entry line is seldom under 12 bytes
  cada_linea(contenido, [&](const LineaCarpeta& l) {
    lineas_.push_back(l);
    menu_.opcion(static_cast<long long>(lineas_.size()), l.nombre);
    return true;
  });
}

}  // namespace tovarn
