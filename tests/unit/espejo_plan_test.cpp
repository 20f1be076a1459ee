// A mirrored change's plan and application without the dialogue: the plan reports its
// refusal and writes nothing; the application stamps only the caller's dates and tells
// its lines through the caller's callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "espejo/espejo.h"
#include "registros/fechas.h"
#include "registros/log.h"
#include "support/arbol_particiones.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"
#include "support/ext3_acciones.h"

namespace tovarn::prueba {
namespace {

constexpr const char* kFechaDelLlamador = "09/09/09 09:09";

// How many times `texto` appears in the image.
long long apariciones(const Bytes& img, const std::string& texto) {
  long long n = 0;
  for (auto it = img.begin();
       (it = std::search(it, img.end(), texto.begin(), texto.end())) != img.end(); ++it) {
    ++n;
  }
  return n;
}

class PlanEspejo : public ::testing::TestWithParam<Orden> {
 protected:
  PlanEspejo() : d(GetParam()) {}
  bool ext3_activa() const { return GetParam() == Orden::kExt3Fat; }
  std::vector<Log> diarios() {
    std::vector<Log> todos = bitacora_ext3(d.bytes());
    std::vector<Log> fat = bitacora_fat(d.bytes());
    todos.insert(todos.end(), fat.begin(), fat.end());
    return todos;
  }
  // The disk is made at the fixed moment, whatever an earlier test left.
  bool epoca_fija_ = ::setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1) == 0;
  DiscoPrueba d;
};

TEST_P(PlanEspejo, LasFechasDeUnCambioSonLasDelRelojDelLlamador) {
  // The run's own clock now reads a moment no date of the fresh disk holds.
  ::setenv("SOURCE_DATE_EPOCH", "86400", 1);
  const std::string del_sistema = fecha_actual();
  ASSERT_EQ(apariciones(d.bytes(), del_sistema), 0);
  espejo::Reloj reloj = [] { return std::string(kFechaDelLlamador); };
  {
    DiscoAbierto abierto = abrir_disco_prueba(d.ctx(), d.disco());
    if (ext3_activa()) {
      espejo::CrearExt3 plan(abierto, 1, 1, "", "nota", false);
      ASSERT_EQ(plan.comprobar_nombre().rechazo, espejo::Rechazo::kNinguno);
      ASSERT_EQ(plan.comprobar_lugar("hola"), espejo::Rechazo::kNinguno);
      plan.aplicar("dk://", "hola", reloj);
    } else {
      espejo::CrearFat plan(abierto, 1, "", 1, "nota", false);
      ASSERT_EQ(plan.comprobar_nombre([](std::string_view) {}).rechazo, espejo::Rechazo::kNinguno);
      ASSERT_EQ(plan.comprobar_lugar("hola"), espejo::Rechazo::kNinguno);
      plan.aplicar("dk://", "hola", reloj);
    }
  }
  std::vector<Log> registros = diarios();
  ASSERT_EQ(registros.size(), 2u);  // one on each journal
  for (const Log& r : registros) {
    EXPECT_EQ(r.texto(Log::fecha_transaccion), kFechaDelLlamador);
  }
  // No date of the run's own clock was stamped anywhere.
  EXPECT_EQ(apariciones(d.bytes(), del_sistema), 0);
  EXPECT_GT(apariciones(d.bytes(), kFechaDelLlamador), 2);
  EXPECT_EQ(d.salida(), "");  // the layer itself prints nothing
}

TEST_P(PlanEspejo, LasLineasDeUnaEliminacionVanAlLlamadorEnSuOrden) {
  espejo::Reloj reloj = [] { return std::string(kFechaDelLlamador); };
  std::vector<std::string> lineas;
  espejo::Lineas anotar = [&](std::string_view l) { lineas.emplace_back(l); };
  DiscoAbierto abierto = abrir_disco_prueba(d.ctx(), d.disco());
  if (ext3_activa()) {
    espejo::CrearExt3(abierto, 1, 1, "", "a", true).aplicar("dk://", "", reloj);
    espejo::EliminarExt3 borrar(abierto, 1, 1, "", "a", true);
    ASSERT_EQ(borrar.comprobar(), espejo::Rechazo::kNinguno);
    borrar.aplicar("dk://", reloj, anotar);
  } else {
    espejo::CrearFat(abierto, 1, "", 1, "a", true).aplicar("dk://", "", reloj);
    espejo::EliminarFat borrar(abierto, 1, "", 1, "a", true);
    ASSERT_EQ(borrar.comprobar(), espejo::Rechazo::kNinguno);
    borrar.aplicar("dk://", reloj, anotar);
  }
  EXPECT_EQ(lineas,
            (std::vector<std::string>{"a/ .. eliminado", "Se elimino la carpeta correctamente"}));
  EXPECT_EQ(d.salida(), "");
}

TEST_P(PlanEspejo, UnPlanRechazadoDiceSuMotivoSinEscribir) {
  {
    DiscoAbierto abierto = abrir_disco_prueba(d.ctx(), d.disco());
    if (ext3_activa()) {
      espejo::CrearExt3 plan(abierto, 1, 1, "", "docs", true);
      ASSERT_EQ(plan.comprobar_lugar(""), espejo::Rechazo::kNinguno);
      plan.aplicar("dk://", "", [] { return std::string(kFechaDelLlamador); });
    } else {
      espejo::CrearFat plan(abierto, 1, "", 1, "docs", true);
      ASSERT_EQ(plan.comprobar_lugar(""), espejo::Rechazo::kNinguno);
      plan.aplicar("dk://", "", [] { return std::string(kFechaDelLlamador); });
    }
  }
  Bytes antes = d.bytes();
  struct Caso {
    const char* nombre;
    long long nivel;
    espejo::Rechazo esperado;
  } casos[] = {
      {"docs", 1, espejo::Rechazo::kNombreEnUso},
      {"..", 1, espejo::Rechazo::kNombreEnUso},
      {"otra", 1000, espejo::Rechazo::kProfundidad},
      {"nueva", 1, espejo::Rechazo::kNinguno},
  };
  std::vector<std::string> lineas;
  for (const Caso& c : casos) {
    DiscoAbierto abierto = abrir_disco_prueba(d.ctx(), d.disco());
    espejo::NombreNuevo n;
    if (ext3_activa()) {
      n = espejo::CrearExt3(abierto, 1, c.nivel, "", c.nombre, true).comprobar_nombre();
    } else {
      n = espejo::CrearFat(abierto, c.nivel, "", 1, c.nombre, true)
              .comprobar_nombre([&](std::string_view l) { lineas.emplace_back(l); });
    }
    EXPECT_EQ(n.rechazo, c.esperado) << c.nombre;
    EXPECT_EQ(n.en_uso > 0, c.esperado == espejo::Rechazo::kNombreEnUso) << c.nombre;
  }
  // A folder "docs" at depth 1 elsewhere in FAT is the same-name folder the EXT3 side
  // cannot see in its own folder.
  if (ext3_activa()) {
    DiscoAbierto abierto = abrir_disco_prueba(d.ctx(), d.disco());
    espejo::CrearExt3 otra(abierto, 2, 1, "", "docs", true);  // inside docs: no line "docs"
    EXPECT_EQ(otra.comprobar_nombre().rechazo, espejo::Rechazo::kCarpetaEnFat);
  }
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_EQ(d.salida(), "");
}

INSTANTIATE_TEST_SUITE_P(Familias, PlanEspejo, ::testing::Values(Orden::kExt3Fat, Orden::kFatExt3),
                         [](const auto& info) {
                           return info.param == Orden::kExt3Fat ? "Ext3Activa" : "FatActiva";
                         });

}  // namespace
}  // namespace tovarn::prueba
