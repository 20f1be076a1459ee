// A mirrored change's plan and application without the dialogue: the plan reports its
// refusal and writes nothing; the application stamps only the caller's dates and tells
// what happened through the caller's callback.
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
      ASSERT_EQ(plan.comprobar_nombre([](const espejo::Suceso&) {}).rechazo,
                espejo::Rechazo::kNinguno);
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

// An event as these tests read it: its kind, with its folder flag or its path.
std::string leido(const espejo::Suceso& s) {
  using Tipo = espejo::Suceso::Tipo;
  const std::string clase = s.carpeta ? "carpeta" : "archivo";
  switch (s.tipo) {
    case Tipo::kEnUso:
      return "en uso";
    case Tipo::kNoExiste:
      return "no existe " + clase;
    case Tipo::kOtroTipo:
      return "otro tipo " + clase;
    case Tipo::kLiberado:
      return "liberado " + std::string(s.ruta);
    case Tipo::kEliminado:
      return "eliminado " + clase;
    case Tipo::kRenombrado:
      return "renombrado";
  }
  return "?";
}

// A deletion or a rename tells what happened on the active side only, as events, while
// that side writes: each event comes after the records are journaled (the active one
// still under way) and before the mirror is changed. Either partition active, a change
// tells the same events.
TEST_P(PlanEspejo, UnCambioDiceLoQuePasoMientrasEscribeElLadoActivo) {
  espejo::Reloj reloj = [] { return std::string(kFechaDelLlamador); };
  {
    DiscoAbierto abierto = abrir_disco_prueba(d.ctx(), d.disco());
    if (ext3_activa()) {
      espejo::CrearExt3(abierto, 1, 1, "", "a", true).aplicar("dk://", "", reloj);
      espejo::CrearExt3 x(abierto, 2, 2, "a", "x", false);
      ASSERT_EQ(x.comprobar_lugar("hola"), espejo::Rechazo::kNinguno);
      x.aplicar("dk://a/", "hola", reloj);
      espejo::CrearExt3 f(abierto, 1, 1, "", "f", false);
      ASSERT_EQ(f.comprobar_lugar("chau"), espejo::Rechazo::kNinguno);
      f.aplicar("dk://", "chau", reloj);
    } else {
      espejo::CrearFat(abierto, 1, "", 1, "a", true).aplicar("dk://", "", reloj);
      espejo::CrearFat x(abierto, 2, "a", 2, "x", false);
      ASSERT_EQ(x.comprobar_lugar("hola"), espejo::Rechazo::kNinguno);
      x.aplicar("dk://a/", "hola", reloj);
      espejo::CrearFat f(abierto, 1, "", 1, "f", false);
      ASSERT_EQ(f.comprobar_lugar("chau"), espejo::Rechazo::kNinguno);
      f.aplicar("dk://", "chau", reloj);
    }
  }
  const Bytes inicial = d.bytes();
  auto diario_activo = [&] {
    return ext3_activa() ? bitacora_ext3(d.bytes()) : bitacora_fat(d.bytes());
  };
  auto espejo_actual = [&] { return ext3_activa() ? arbol_fat(d.bytes()) : arbol_ext3(d.bytes()); };
  const std::size_t registros = diario_activo().size();
  const Arbol espejo_antes = espejo_actual();

  struct Caso {
    const char* que;
    bool renombrar;
    const char* nombre;
    bool carpeta;
    std::vector<std::string> sucesos;
  } casos[] = {
      {"eliminar carpeta", false, "a", true, {"liberado a/x", "liberado a/", "eliminado carpeta"}},
      {"eliminar archivo", false, "f", false, {"liberado f", "eliminado archivo"}},
      {"eliminar como carpeta un archivo", false, "f", true, {"otro tipo carpeta"}},
      {"eliminar carpeta ausente", false, "nada", true, {"no existe carpeta"}},
      {"renombrar archivo", true, "f", false, {"renombrado"}},
      {"renombrar carpeta", true, "a", false, {"otro tipo archivo"}},
      {"renombrar ausente", true, "nada", false, {"no existe archivo"}},
  };
  for (const Caso& c : casos) {
    d.bytes() = inicial;
    std::vector<std::string> contados;
    espejo::Sucesos sucesos = [&](const espejo::Suceso& s) {
      contados.push_back(leido(s));
      // Told between the writes: the mirror is as it was, and the active side, where it
      // found its entry, has its record journaled and still under way.
      EXPECT_EQ(espejo_actual(), espejo_antes) << c.que;
      std::vector<Log> diario = diario_activo();
      if (diario.size() > registros) {
        EXPECT_EQ(diario.back().texto(Log::estado), "2") << c.que;
      }
    };
    DiscoAbierto abierto = abrir_disco_prueba(d.ctx(), d.disco());
    if (ext3_activa() && c.renombrar) {
      espejo::RenombrarExt3 plan(abierto, 1, 1, "", c.nombre, "g");
      ASSERT_EQ(plan.comprobar_lugar(), espejo::Rechazo::kNinguno) << c.que;
      plan.aplicar(std::string("dk://") + c.nombre, reloj, sucesos);
    } else if (ext3_activa()) {
      espejo::EliminarExt3 plan(abierto, 1, 1, "", c.nombre, c.carpeta);
      ASSERT_EQ(plan.comprobar(), espejo::Rechazo::kNinguno) << c.que;
      plan.aplicar("dk://", reloj, sucesos);
    } else if (c.renombrar) {
      espejo::RenombrarFat plan(abierto, 1, "", 1, c.nombre, "g");
      ASSERT_EQ(plan.comprobar_lugar(), espejo::Rechazo::kNinguno) << c.que;
      plan.aplicar(std::string("dk://") + c.nombre, reloj, sucesos);
    } else {
      espejo::EliminarFat plan(abierto, 1, "", 1, c.nombre, c.carpeta);
      ASSERT_EQ(plan.comprobar(), espejo::Rechazo::kNinguno) << c.que;
      plan.aplicar("dk://", reloj, sucesos);
    }
    EXPECT_EQ(contados, c.sucesos) << c.que;
  }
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
  for (const Caso& c : casos) {
    DiscoAbierto abierto = abrir_disco_prueba(d.ctx(), d.disco());
    espejo::NombreNuevo n;
    if (ext3_activa()) {
      n = espejo::CrearExt3(abierto, 1, c.nivel, "", c.nombre, true).comprobar_nombre();
    } else {
      // The FAT check tells each entry of that name as it meets it: as many as it counts.
      std::vector<std::string> contados;
      n = espejo::CrearFat(abierto, c.nivel, "", 1, c.nombre, true)
              .comprobar_nombre([&](const espejo::Suceso& s) { contados.push_back(leido(s)); });
      EXPECT_EQ(contados, std::vector<std::string>(static_cast<std::size_t>(n.en_uso), "en uso"))
          << c.nombre;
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
