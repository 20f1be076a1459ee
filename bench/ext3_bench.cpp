// Library timings of the EXT3 file system on in-memory disks of 4 MB and 128 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "support/disco_prueba.h"
#include "support/ext3_acciones.h"

namespace tovarn::prueba {
namespace {

// Stores a content of 639 characters and reads it back; the release that restores the
// partition between rounds is not timed.
void BM_EXT3_GuardarYLeer639(benchmark::State& state) {
  DiscoPrueba d(Orden::kExt3Fat, static_cast<int>(state.range(0)));
  const std::string texto(639, 'c');
  for (auto _ : state) {
    long long k = ext3_guardar_suelto(d.ctx(), d.disco(), Lado::kActiva, texto, "file");
    benchmark::DoNotOptimize(ext3_contenido(d.ctx(), d.disco(), Lado::kActiva, k));
    state.PauseTiming();
    ext3_liberar(d.ctx(), d.disco(), Lado::kActiva, k);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EXT3_GuardarYLeer639)->Arg(4)->Arg(128)->Unit(benchmark::kMicrosecond);

// Creates a folder inside a folder that already lists 50 entries; the folder is taken
// out again, untimed, between rounds.
void BM_EXT3_CrearCarpetaEnCarpetaDe50(benchmark::State& state) {
  DiscoPrueba d(Orden::kExt3Fat, static_cast<int>(state.range(0)));
  ext3_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, 1, "base");
  const long long base = 2;
  for (int i = 0; i < 50; ++i) {
    ext3_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, base, "entrada_" + std::to_string(i));
  }
  auto contenido = [&] { return ext3_contenido(d.ctx(), d.disco(), Lado::kActiva, base); };
  const std::string original = contenido();
  for (auto _ : state) {
    ext3_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, base, "nueva");
    state.PauseTiming();
    std::string con_nueva = contenido();
    long long nueva = std::stoll(con_nueva.substr(con_nueva.rfind(' ') + 1));
    ext3_liberar(d.ctx(), d.disco(), Lado::kActiva, nueva);
    ext3_reescribir(d.ctx(), d.disco(), Lado::kActiva, base, original);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EXT3_CrearCarpetaEnCarpetaDe50)->Arg(4)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovarn::prueba
