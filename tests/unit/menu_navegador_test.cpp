// A folder showing's text: numbered lines, group titles and the shared option groups,
// built in one piece and printed as the program's "%d. %s" lines would be.
#include "menus/menu_navegador.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "registros/texto.h"

namespace tovarn {
namespace {

std::string impreso(const TextoMenu& m) {
  std::istringstream in;
  std::ostringstream out;
  {
    Consola c(in, out);
    m.imprimir(c);
  }
  return out.str();
}

TEST(TextoMenu, CadaOpcionEsSuNumeroPuntoYTexto) {
  const std::string largo(10000, 'n');  // more than the first room the text takes
  const long long numeros[] = {0,    1,     9,      10, 99,     100,       999,      1000,
                               9999, 10000, 123456, -1, -10000, LLONG_MIN, LLONG_MAX};
  TextoMenu m;
  std::string esperado;
  for (long long n : numeros) {
    for (const std::string& texto : {std::string(), std::string("carpeta"), largo}) {
      m.opcion(n, texto);
      esperado += formato("%lld. %s\n", n, texto.c_str());
    }
  }
  m.grupo("Mas");
  esperado += "\nMas\n";
  EXPECT_TRUE(impreso(m) == esperado);
}

TEST(TextoMenu, LasOpcionesDelNavegadorSeNumeranDesdeLaPrimera) {
  TextoMenu m;
  m.opciones_navegador(4);
  EXPECT_EQ(impreso(m),
            "\nDirectorios\n4. Crear directorio\n5. Eliminar directorio\n"
            "6. Listar directorio recursivo\n7. Buscar directorio\n"
            "\nArchivos\n8. Crear y guardar archivo\n9. Eliminar archivo\n"
            "10. Renombrar archivo\n11. Buscar archivo\n");
}

TEST(TextoMenu, UnTextoVacioNoImprimeNada) {
  EXPECT_EQ(impreso(TextoMenu()), "");
}

}  // namespace
}  // namespace tovarn
