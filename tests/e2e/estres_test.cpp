// Random sessions through the real program, as fsstress drives a file system: each seed
// writes a long session on one kind of disk, the program runs it, and the output and
// both partitions must be what the model expects; the verifier must find the image sound.
//
// TOVARN_ESTRES_SESIONES sessions per kind, TOVARN_ESTRES_PASOS navigator actions per
// session, TOVARN_ESTRES_SEMILLA the first seed. A failing session's script is saved
// and its path and seed printed; replay it with `build/tovarn < SCRIPT` in an empty
// directory, or run the test again with that seed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/ejecucion.h"
#include "support/estres.h"
#include "support/modelo_imagen.h"
#include "support/modelo_sesion.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;

// Runs one session; empty when everything agrees, otherwise what went wrong.
std::string probar(const Sesion& s) {
  OpcionesEjecucion op;
  op.limite = std::chrono::seconds(kSanitizado ? 600 : 180);
  Ejecucion r = ejecutar(s.entrada, op);
  if (r.agotado) return "el programa no termino a tiempo";
  if (r.estado != 0) return "el programa salio con estado " + std::to_string(r.estado);
  if (std::string falta = marcas_ausentes(r.salida, s.marcas, s.marcas.size()); !falta.empty()) {
    return falta;
  }
  OpcionesEjecucion verificar;
  verificar.argumentos = {"--verificar", s.disco};
  verificar.directorio = r.directorio;
  Ejecucion v = ejecutar("", verificar);
  if (v.estado != 0) {
    return "el verificador salio con estado " + std::to_string(v.estado) + ":\n" + v.salida;
  }
  try {
    auto ok = imagen_como_modelo(s.modelo, r.imagen(s.disco));
    if (!ok) return ok.message();
  } catch (const std::exception& e) {
    return std::string("la imagen no se pudo leer: ") + e.what();
  }
  return "";
}

class Estres : public ::testing::TestWithParam<Clase> {};

}  // namespace

void PrintTo(Clase c, std::ostream* os) {
  *os << nombre_clase(c);
}

namespace {

TEST_P(Estres, CadaSesionDejaLaSalidaYLasParticionesDelModelo) {
  Clase clase = GetParam();
  bool larga = clase == Clase::kBitacora;
  long long sesiones = entorno_o("TOVARN_ESTRES_SESIONES", kSanitizado ? 1 : 3);
  long long pasos = entorno_o("TOVARN_ESTRES_PASOS", kSanitizado ? 120 : 200);
  long long semilla = entorno_o("TOVARN_ESTRES_SEMILLA", 1);
  if (clase == Clase::kLlenado) pasos = std::max(pasos, 800LL);
  if (clase == Clase::kCarpetas) pasos = std::max(pasos, 1200LL);
  // The sessions of a thousand changes and more run in the plain build, or when asked for.
  bool miles = larga || clase == Clase::kCarpetas;
  if (miles && kSanitizado && std::getenv("TOVARN_ESTRES_SESIONES") == nullptr) {
    GTEST_SKIP() << "runs in the plain build, or with TOVARN_ESTRES_SESIONES set";
  }
  if (larga) {
    // More changes than the FAT journal of a 4 MB disk has slots (1425).
    pasos = std::max(pasos, 2600LL);
    sesiones = std::max(1LL, sesiones / 10);
  }

  Cuentas total;
  auto inicio = std::chrono::steady_clock::now();
  for (long long k = 0; k < sesiones; ++k) {
    std::uint64_t s = static_cast<std::uint64_t>(semilla + k);
    Sesion sesion = generar_sesion(clase, s, static_cast<int>(pasos));
    std::string fallo = probar(sesion);
    if (!fallo.empty()) {
      std::string base =
          std::string("tovarn-estres-") + nombre_clase(clase) + "-" + std::to_string(s);
      fs::path script = guardar(base + ".in", sesion.entrada);
      ADD_FAILURE() << "semilla " << s << " (" << nombre_clase(clase) << "), script " << script
                    << "\n"
                    << fallo;
      return;
    }
    total.pasos += sesion.cuentas.pasos;
    total.cambios += sesion.cuentas.cambios;
    total.rechazos += sesion.cuentas.rechazos;
    total.sin_espacio += sesion.cuentas.sin_espacio;
    total.bitacora_llena += sesion.cuentas.bitacora_llena;
    if (clase == Clase::kLlenado || clase == Clase::kCarpetas) {
      EXPECT_GT(sesion.cuentas.sin_espacio, 0) << "semilla " << s;
    }
    if (larga) {
      EXPECT_GT(sesion.cuentas.bitacora_llena, 0) << "semilla " << s;
    }
  }
  auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::cout << "[estres] " << nombre_clase(clase) << ": " << sesiones << " sesiones limpias, "
            << total.pasos << " acciones, " << total.cambios << " cambios, " << total.rechazos
            << " rechazos (" << total.sin_espacio << " sin espacio, " << total.bitacora_llena
            << " bitacora llena), " << segundos << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Clases, Estres,
                         ::testing::Values(Clase::kExt3, Clase::kFat, Clase::kExt3Cambiada,
                                           Clase::kLlenado, Clase::kBitacora, Clase::kProfunda,
                                           Clase::kCorte, Clase::kCarpetas),
                         [](const ::testing::TestParamInfo<Clase>& i) {
                           return std::string(nombre_clase(i.param));
                         });

}  // namespace
}  // namespace tovarn::prueba
