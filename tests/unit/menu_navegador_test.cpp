// A folder showing's text: numbered lines, group titles and the shared option groups,
// built in one piece and printed as the program's "%d. %s" lines would be; and the
// option table's numbers leading to its handlers.
#include "menus/menu_navegador.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "imagen/imagen_memoria.h"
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
  // Short texts of every length the inline copy tells apart, each byte its own, so that
  // a byte left out or put twice shows.
  std::vector<std::string> textos;
  for (std::size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31}) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += static_cast<char>('a' + i % 26);
    textos.push_back(t);
  }
  textos.push_back(largo);
  TextoMenu m;
  std::string esperado;
  for (long long n : numeros) {
    for (const std::string& texto : textos) {
      m.opcion(n, texto);
      esperado += formato("%lld. %s\n", n, texto.c_str());
    }
  }
  m.grupo("Mas");
  esperado += "\nMas\n";
  EXPECT_TRUE(impreso(m) == esperado);
}

// A navigator's handlers that only note which one ran.
struct Anotadas {
  struct Vista {
    std::string* corridas;
  };
  static void crear_carpeta(Contexto&, const Vista& v) { *v.corridas += "crear_carpeta "; }
  static void eliminar_carpeta(Contexto&, const Vista& v) { *v.corridas += "eliminar_carpeta "; }
  static void listar(Contexto&, const Vista& v) { *v.corridas += "listar "; }
  static void buscar_carpeta(Contexto&, const Vista& v) { *v.corridas += "buscar_carpeta "; }
  static void crear_archivo(Contexto&, const Vista& v) { *v.corridas += "crear_archivo "; }
  static void eliminar_archivo(Contexto&, const Vista& v) { *v.corridas += "eliminar_archivo "; }
  static void renombrar(Contexto&, const Vista& v) { *v.corridas += "renombrar "; }
  static void buscar_archivo(Contexto&, const Vista& v) { *v.corridas += "buscar_archivo "; }
};

constexpr auto kAnotadas = unir_opciones(
    opciones_comunes<Anotadas>(),
    std::array<OpcionCarpeta<Anotadas::Vista>, 1>{{{8, "Mas", "Regresar ", nullptr}}});
static_assert(opciones_en_orden(kAnotadas));
// A gap in the numbers, or a way out before the last row, is caught where a table is made.
static_assert(!opciones_en_orden(unir_opciones(opciones_comunes<Anotadas>(),
                                               std::array<OpcionCarpeta<Anotadas::Vista>, 1>{
                                                   {{9, "Mas", "Regresar ", nullptr}}})));
static_assert(!opciones_en_orden(std::array<OpcionCarpeta<Anotadas::Vista>, 2>{
    {{0, "", "Regresar ", nullptr}, {1, "", "Crear directorio", Anotadas::crear_carpeta}}}));

TEST(OpcionesDeCarpeta, LasCompartidasSeNumeranDesdeLaPrimera) {
  TextoMenu m;
  anadir_opciones(m, 4, kAnotadas);
  EXPECT_EQ(impreso(m),
            "\nDirectorios\n4. Crear directorio\n5. Eliminar directorio\n"
            "6. Listar directorio recursivo\n7. Buscar directorio\n"
            "\nArchivos\n8. Crear y guardar archivo\n9. Eliminar archivo\n"
            "10. Renombrar archivo\n11. Buscar archivo\n"
            "\nMas\n12. Regresar \n");
  EXPECT_EQ(ultima_opcion(4, kAnotadas), 12);
}

TEST(OpcionesDeCarpeta, CadaNumeroCorreSuAccionYSoloRegresarSale) {
  std::istringstream in;
  std::ostringstream out;
  Consola c(in, out);
  EntornoMemoria entorno;
  Contexto ctx(c, entorno);
  std::string corridas;
  Anotadas::Vista v{&corridas};
  for (int n = 100; n < 108; ++n) EXPECT_TRUE(elegir_opcion(ctx, v, 100, n, kAnotadas)) << n;
  const std::string esperadas =
      "crear_carpeta eliminar_carpeta listar buscar_carpeta crear_archivo "
      "eliminar_archivo renombrar buscar_archivo ";
  EXPECT_EQ(corridas, esperadas);
  EXPECT_FALSE(elegir_opcion(ctx, v, 100, 108, kAnotadas));
  EXPECT_EQ(corridas, esperadas);  // leaving runs nothing
}

TEST(TextoMenu, UnTextoVacioNoImprimeNada) {
  EXPECT_EQ(impreso(TextoMenu()), "");
}

}  // namespace
}  // namespace tovarn
