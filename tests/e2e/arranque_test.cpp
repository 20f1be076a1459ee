// Starting and leaving the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

// Both tests compare the whole output for equality, so the trailing spaces and line breaks here
// count as much as the words.
constexpr const char* kMenu =
    "\n::::::::::::::::::::::::::::::::: \nTovarn 51493 OS \n::::::::::::::::::::::::::::::::: \n"
    "1. Crear Disco \n2. Listar Discos \n3. Salir \n";
constexpr const char* kApagado =
    "\n::::::::::::::::::::::::::::::::: \n\n\nTovarn 51493 OS \n\nApagando el sistema... \n\n\n"
    "::::::::::::::::::::::::::::::::: \n";

TEST(Arranque, SalirImprimeElBannerDeApagadoYCreaElAlmacen) {
  Ejecucion r = ejecutar("3\n");
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, std::string(kMenu) + "\nsaliendo.. \n" + kApagado);
  // The session creates no disk, so the folder must come from merely running the program.
  EXPECT_TRUE(std::filesystem::is_directory(r.directorio / "sistema"));
}

TEST(Arranque, ElFinDeLaEntradaTerminaLaEjecucionSinSaliendo) {
  Ejecucion r = ejecutar("");
  EXPECT_EQ(r.estado, 0);
  // The menu appears exactly once even with no input: printing it again at end of input would
  // break the equality.
  EXPECT_EQ(r.salida, std::string(kMenu) + kApagado);
}

}  // namespace
}  // namespace tovarn::prueba
