// Each action of the disk menu opens its disk once: the showing and its choice, a
// formatting with both formatters and the boot record, a display, a mount stamp.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "menus/menu_disco.h"
#include "menus/menu_reportes.h"
#include "menus/montaje.h"
#include "menus/mostrar.h"
#include "menus/particiones.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"
#include "unit/reportes_prueba.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;
using prueba::Orden;
using prueba::registro_en;

// An in-memory environment that counts the openings of its images.
class EntornoContado : public EntornoMemoria {
 public:
  using EntornoMemoria::abrir;
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado) override {
    ++aperturas;
    return EntornoMemoria::abrir(ruta, estado);
  }
  long long aperturas = 0;
};

struct AccionContada {
  const char* que;
  Orden orden;
  const char* entrada;
  std::function<void(Contexto&, const Disco&)> hacer;
  long long aperturas;  // how many actions it is
};

void PrintTo(const AccionContada& a, std::ostream* os) {
  *os << a.que;
}

const AccionContada kAcciones[] = {
    {"mostrar_el_menu_y_salir", Orden::kExt3Fat, "9\n",
     [](Contexto& ctx, const Disco&) { entrar_al_disco(ctx, "dk"); }, 1},
    {"formatear_disco", Orden::kExt3Fat, "1\n", formatear_disco, 1},
    {"crear_particiones", Orden::kNinguna, "2\n2\n", crear_particion_opciones, 1},
    {"formatear_particiones", Orden::kFatExt3, "1\n2\n", formatear_particion, 1},
    {"cambiar_arranque", Orden::kExt3Fat, "", editar_arranque, 1},
    {"mostrar_mbr", Orden::kExt3Fat, "xx", mostrar_mbr, 1},
    {"mostrar_datos_ext3", Orden::kExt3Fat, "xx", mostrar_datos_sistema, 1},
    {"mostrar_datos_fat", Orden::kFatExt3, "xx", mostrar_datos_sistema, 1},
    // The mount, the navigator's one showing and the unmount stamp.
    {"montar_ext3", Orden::kExt3Fat, "13\n", montar_particion, 3},
    {"montar_fat", Orden::kFatExt3, "9\n", montar_particion, 3},
};

// Runs the action on a copy of a test disk and returns how often it opened the image.
long long aperturas_de(const AccionContada& a, std::string& salida) {
  DiscoPrueba d(a.orden);
  EntornoContado entorno;
  entorno.bytes("sistema/dk") = d.bytes();
  std::istringstream in(a.entrada);
  std::ostringstream out;
  Consola consola(in, out);
  Contexto ctx(consola, entorno);
  a.hacer(ctx, registro_en<Disco>(entorno.bytes("sistema/dk"), 0));
  salida = out.str();
  return entorno.aperturas;
}

class UnaAccion : public ::testing::TestWithParam<AccionContada> {};

TEST_P(UnaAccion, AbreSuDiscoUnaVez) {
  std::string salida;
  EXPECT_EQ(aperturas_de(GetParam(), salida), GetParam().aperturas) << salida;
}

class TurnosDeReportes : public prueba::ReportesPrueba {};

// A report is made in one turn of the reports menu; the turn after it goes back.
TEST_F(TurnosDeReportes, CadaTurnoDelMenuConSuReporteAbreElDiscoUnaVez) {
  const AccionContada casos[] = {
      {"ext3", Orden::kExt3Fat, "1\nxx4\n", reportes, 2},
      {"fat", Orden::kFatExt3, "1\nxx3\n", reportes, 2},
  };
  for (const AccionContada& a : casos) {
    std::string salida;
    EXPECT_EQ(aperturas_de(a, salida), a.aperturas) << a.que << "\n" << salida;
    EXPECT_NE(salida.find("Reporte creado en:"), std::string::npos) << a.que << "\n" << salida;
  }
}

INSTANTIATE_TEST_SUITE_P(Menu, UnaAccion, ::testing::ValuesIn(kAcciones),
                         [](const auto& info) { return std::string(info.param.que); });

}  // namespace
}  // namespace tovarn
