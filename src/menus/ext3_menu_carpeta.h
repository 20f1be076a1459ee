// The entry lines of a folder's menu, written in one pass over the folder content.
#pragma once

#include <string_view>
#include <vector>

#include "ext3/lineas.h"
#include "menus/menu_navegador.h"

namespace tovarn {

// "k. name\n" for every line k (from 1) of a folder content, the lines cut as the
// other walks cut them (cada_linea): at each line end, a last line without one
// counting, the name up to the line's first blank and the rest after it. Each line's
// parts are kept, pointing into the content, so that the one picked is found without
// walking the content again.
class MenuDeCarpeta {
 public:
  explicit MenuDeCarpeta(std::string_view contenido);

  std::string_view texto() const { return menu_.texto(); }
  const std::vector<LineaCarpeta>& lineas() const { return lineas_; }

 private:
  TextoMenu menu_;
  std::vector<LineaCarpeta> lineas_;
};

}  // namespace tovarn
