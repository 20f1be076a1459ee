// Cutting folder contents into lines: every line end and first blank found, wherever
// they fall in the content.
#include "ext3/lineas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovarn {
namespace {

// The cut done one byte at a time.
std::vector<LineaCarpeta> a_mano(std::string_view c) {
  std::vector<LineaCarpeta> r;
  std::size_t i = 0;
  while (i < c.size()) {
    std::size_t fin = i;
    while (fin < c.size() && c[fin] != '\n') ++fin;
    std::size_t blanco = i;
    while (blanco < fin && c[blanco] != ' ') ++blanco;
    if (blanco == fin) {
      r.push_back({c.substr(i, fin - i), {}});
    } else {
      r.push_back({c.substr(i, blanco - i), c.substr(blanco + 1, fin - blanco - 1)});
    }
    i = fin + 1;
  }
  return r;
}

TEST(LineasExt3, CadaLineaSeCortaEnSuFinalYSuPrimerBlancoDondeQuieraQueCaigan) {
  std::vector<std::string> casos = {
      "",
      "\n",
      "a",
      "a 1",
      ". 1\n.. 1\n",
      "sinblanco\n",
      " 5\n",
      "a  b c\n",
      "q \n",
      "\n\n\n",
      "nombrelargo123 4567\nx 1",
      "\xe1\xa0 \x80\xff 9\n\x7f\x20\x0a",
  };
  // Blanks and line ends at every position of a word and across word edges.
  for (std::size_t n = 0; n < 20; ++n) {
    casos.push_back(std::string(n, 'x') + " 12\n" + std::string(19 - n, 'y') + "\n");
    casos.push_back(std::string(n, 'z') + "\n" + std::string(n, 'w') + " r");
  }
  for (const std::string& c : casos) {
    SCOPED_TRACE(c);
    std::vector<LineaCarpeta> esperadas = a_mano(c);
    std::vector<LineaCarpeta> vistas = partir_lineas(c);
    ASSERT_EQ(vistas.size(), esperadas.size());
    for (std::size_t i = 0; i < vistas.size(); ++i) {
      EXPECT_EQ(vistas[i].nombre, esperadas[i].nombre) << i;
      EXPECT_EQ(vistas[i].numero, esperadas[i].numero) << i;
    }
  }
}

}  // namespace
}  // namespace tovarn
