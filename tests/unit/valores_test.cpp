// The value lists of the reports: commas, 51 to a line, a line end after the last.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "reportes/valores.h"

namespace tovarn {
namespace {

// n values "1", "2", ... written through the list.
std::string lista(int n) {
  std::ostringstream out;
  ListaValores valores(out);
  for (int i = 1; i <= n; ++i) valores.agregar(std::to_string(i));
  valores.cerrar();
  return out.str();
}

// The expected text built line by line: values in runs of 51 joined by commas.
std::string esperado(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    s += std::to_string(i);
    if (i % 51 == 0) {
      s += '\n';
    } else if (i < n) {
      s += ',';
    }
  }
  return s + '\n';
}

TEST(ListaDeValores, SeparaConComasYCortaCadaCincuentaYUnValores) {
  for (int n : {0, 1, 2, 50, 51, 52, 101, 102, 103, 1456}) {
    EXPECT_EQ(lista(n), esperado(n)) << n;
  }
}

TEST(ListaDeValores, UnMultiploDeCincuentaYUnoTerminaConUnaLineaVacia) {
  EXPECT_TRUE(lista(51).ends_with(",50,51\n\n"));
  EXPECT_TRUE(lista(52).ends_with(",51\n52\n"));
  EXPECT_EQ(lista(102).find(",\n"), std::string::npos);
}

TEST(ListaDeValores, UnaListaVaciaEsSoloUnFinDeLinea) {
  EXPECT_EQ(lista(0), "\n");
}

TEST(ListaDeValores, EscribeCaracteresTalCual) {
  std::ostringstream out;
  ListaValores valores(out);
  valores.agregar('0');
  valores.agregar('1');
  valores.cerrar();
  EXPECT_EQ(out.str(), "0,1\n");
}

}  // namespace
}  // namespace tovarn
