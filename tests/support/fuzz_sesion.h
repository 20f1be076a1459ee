// One fuzzing session: the disk menu of an in-memory disk run on a given standard
// input, with the checks that every session must pass whatever it was fed.
//
// Shared by the libFuzzer targets under fuzz/ and by the regression tests that replay
// what they found, so that both run exactly the same code.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "imagen/imagen_memoria.h"

namespace tovarn::prueba {

// The disk every session works on, and where its image lies in the environment.
inline constexpr const char* kDiscoFuzz = "dk";
inline constexpr const char* kRutaFuzz = "sistema/dk";

// Longest standard input a session reads: every read consumes input, so this bounds
// the work of a session.
inline constexpr std::size_t kMaxEntradaFuzz = 4096;
// How many times the disk menu is opened again after "Desmontar disco duro" while
// input remains, as the disk list would.
inline constexpr int kMaxVueltasMenu = 32;

struct SesionFuzz {
  std::string salida;  // everything the session printed
  std::string fallo;   // the first broken rule, empty when none broke
};

// Runs the disk menu of kDiscoFuzz in `entorno` with `entrada` (cut to kMaxEntradaFuzz
// bytes) as its whole standard input, until the input ends. Checks that nothing but
// the end of input leaves the menu, that the image keeps its size and that the
// menu's hold on it is released.
SesionFuzz correr_sesion(EntornoMemoria& entorno, std::string_view entrada);
// The same through `entorno`, an environment that hands on to `memoria`, where the
// image lies (a test's wrapper that watches every access), printing into `salida` as
// the session goes.
SesionFuzz correr_sesion(EntornoImagenes& entorno, EntornoMemoria& memoria,
                         std::string_view entrada, std::ostringstream& salida);

// An environment holding `bytes` as the image of kDiscoFuzz.
void cargar_imagen(EntornoMemoria& entorno, const std::vector<unsigned char>& bytes);

// Runs the verifier on kDiscoFuzz and returns its status, its report in `informe`.
// Sets `fallo` when the verifier threw or changed the image (kVerificadorCambio).
int verificar_sesion(EntornoMemoria& entorno, std::string& informe, std::string& fallo);
inline constexpr const char* kVerificadorCambio = "el verificador cambio la imagen";
// The same without watching the image: for a caller that compares it itself.
int correr_verificador(EntornoMemoria& entorno, std::string& informe, std::string& fallo);

// True when the output tells of damage (either damage message of the disk menu).
bool hay_dano(std::string_view salida);

// Once per fuzzing process: a fresh working directory for the reports the sessions
// write and the fixed clock of the tests. Regression tests use their own fixture.
void preparar_proceso_fuzz();

}  // namespace tovarn::prueba
