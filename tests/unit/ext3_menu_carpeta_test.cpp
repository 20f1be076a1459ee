// The folder menu's entry lines: the same text and lines as numbering each line in turn.
#include "menus/ext3_menu_carpeta.h"

#include <gtest/gtest.h>

#include <string>

namespace tovarn {
namespace {

// The menu lines and parts, each line cut in turn: at its end (a last line without one
// counting), the name up to its first blank and the rest after it.
std::string esperado(std::string_view contenido, std::vector<LineaCarpeta>& lineas) {
  std::string t;
  for (long long k = 1; !contenido.empty(); ++k) {
    std::size_t fin = contenido.find('\n');
    std::string_view linea = contenido.substr(0, fin);
    std::size_t blanco = linea.find(' ');
    std::string_view nombre = linea.substr(0, blanco);
    std::string_view resto =
        blanco == std::string_view::npos ? std::string_view() : linea.substr(blanco + 1);
    t += std::to_string(k) + ". " + std::string(nombre) + "\n";
    lineas.push_back({nombre, resto});
    if (fin == std::string_view::npos) break;
    contenido.remove_prefix(fin + 1);
  }
  return t;
}

std::string muchas(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "e" + std::to_string(i) + " " + std::to_string(i + 7) + "\n";
  return s;
}

TEST(MenuDeCarpetaExt3, NumeraYParteCadaLineaComoElRecorridoDeLineas) {
  const std::string casos[] = {
      "",
      ". 1\n.. 1\n",
      ". 1\n.. 1\nabc 8",
      ". 1\n\n.. 1\n",
      "solo\n",
      "solo",
      " 5\n",
      "a  b c\n",
      "q \n",
      "\n\n\n",
      muchas(12),
      muchas(1005) + "sin fin 3",
  };
  for (const std::string& c : casos) {
    SCOPED_TRACE(c.substr(0, 40));
    std::vector<LineaCarpeta> lineas;
    std::string texto = esperado(c, lineas);
    MenuDeCarpeta m(c);
    EXPECT_EQ(m.texto(), texto);
    ASSERT_EQ(m.lineas().size(), lineas.size());
    for (std::size_t i = 0; i < lineas.size(); ++i) {
      EXPECT_EQ(m.lineas()[i].nombre, lineas[i].nombre) << i;
      EXPECT_EQ(m.lineas()[i].numero, lineas[i].numero) << i;
    }
  }
}

}  // namespace
}  // namespace tovarn
