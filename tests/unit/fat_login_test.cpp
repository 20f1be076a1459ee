// The FAT login: unprotected, refused and authenticated, and the retry question.
#include <gtest/gtest.h>

#include "menus/apertura.h"
#include "menus/fat_login.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

// Printed once for each FATlogin call. A retry repeats kPreguntas but not this line, and a bad
// reply to the retry question repeats kProbar after "Error"; the expected outputs below are put
// together from these three pieces.
const std::string kInicio = "\nInicio de sistema de archivos FAT...\n";
const std::string kPreguntas = "Escriba nombre de usuario:\nPassword:\n";
const std::string kProbar = "Probar de nuevo?\n1. Si\n2. No\n";

class LoginFat : public FatPrueba {
 protected:
  LoginFat() : FatPrueba("1\nana\nsecreto\n") {}

  // salida() hands over what was printed since it was last read, so the result holds this login
  // alone.
  std::string login(const std::string& respuestas) {
    entrada(respuestas);
    DiscoAbierto abierto = abrir_disco(ctx(), disco());
    FATlogin(ctx(), abierto, Lado::kActiva);
    return salida();
  }
};

TEST(LoginFatSinProteccion, DejaPasarSinPreguntar) {
  // The default reply "2\n" formats without protection. No input is given for the login, so a
  // question would find nothing to read.
  DiscoFat f;
  DiscoAbierto abierto = abrir_disco(f.ctx(), f.disco());
  FATlogin(f.ctx(), abierto, Lado::kActiva);
  EXPECT_EQ(f.salida(), kInicio + "Iniciando...\n");
  EXPECT_EQ(f.ctx().g.login, 1);
}

// Both words are read before either is judged, and the user is judged first, so two wrong words
// report the user. In "respuesta mala al reintento" x is taken as the password; 7 is the one bad
// reply, which is why "Error" appears once.
TEST_F(LoginFat, CadaDesenlaceImprimeLoSuyo) {
  const std::string largo(52, 'x');
  struct Caso {
    const char* nombre;
    std::string entrada;
    std::string salida;
    int login;
  } casos[] = {
      {"usuario incorrecto y no", "pepe\nsecreto\n2\n",
       kInicio + kPreguntas + "Usuario incorrecto\n" + kProbar +
           "Cerrando Sistema de archivos FAT...\n",
       0},
      {"ambos incorrectos dicen usuario", "pepe\nmal\n2\n",
       kInicio + kPreguntas + "Usuario incorrecto\n" + kProbar +
           "Cerrando Sistema de archivos FAT...\n",
       0},
      {"password incorrecto, si, y bien", "ana\nmal\n1\nana\nsecreto\n",
       kInicio + kPreguntas + "Password incorrecto\n" + kProbar + kPreguntas +
           "Autentificado correctamente\nIniciando...\n",
       1},
      {"mayusculas cuentan", "Ana\nsecreto\n2\n",
       kInicio + kPreguntas + "Usuario incorrecto\n" + kProbar +
           "Cerrando Sistema de archivos FAT...\n",
       0},
      {"usuario y password en una linea", "ana secreto\n",
       kInicio + kPreguntas + "Autentificado correctamente\nIniciando...\n", 1},
      {"respuesta mala al reintento", "pepe\nx\n7\n2\n",
       kInicio + kPreguntas + "Usuario incorrecto\n" + kProbar + "Error\n" + kProbar +
           "Cerrando Sistema de archivos FAT...\n",
       0},
      {"palabras largas", largo + "\nana\n" + largo + "\nsecreto\n",
       kInicio + "Escriba nombre de usuario:\nMaximo 51 caracteres\n" + kPreguntas +
           "Maximo 51 caracteres\nPassword:\nAutentificado correctamente\nIniciando...\n",
       1},
  };
  for (const auto& c : casos) {
    // The cases share one context: the third leaves the flag at 1, while the fourth expects 0.
    ctx().g.login = 0;
    EXPECT_EQ(login(c.entrada), c.salida) << c.nombre;
    EXPECT_EQ(ctx().g.login, c.login) << c.nombre;
  }
}

TEST_F(LoginFat, ElLoginNoEscribeEnLaImagen) {
  // A copy of the image, taken before one accepted and one refused login.
  auto antes = bytes();
  login("ana\nsecreto\n");
  login("pepe\nsecreto\n2\n");
  EXPECT_EQ(bytes(), antes);
}

TEST_F(LoginFat, ProbarDeNuevoDevuelveElValorConSiYUnoConNo) {
  struct Caso {
    std::string entrada;
    int valor, esperado;
  } casos[] = {{"1\n", 0, 0}, {"1\n", 5, 5}, {"2\n", 0, 1}, {"0\n3\n1\n", 7, 7}};
  for (const auto& c : casos) {
    entrada(c.entrada);
    EXPECT_EQ(probardenuevo(ctx(), c.valor), c.esperado) << c.entrada;
  }
  // Discards the questions printed by the loop.
  salida();
}

}  // namespace
}  // namespace tovarn::prueba
