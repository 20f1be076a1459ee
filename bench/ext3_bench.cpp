// Library timings of the EXT3 file system on in-memory disks of 4 MB and 128 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "ext3/almacen.h"
#include "ext3/carpetas.h"
#include "ext3/contenido.h"
#include "ext3/escritura.h"
#include "support/disco_prueba.h"

namespace tovarn::prueba {
namespace {

constexpr int kActiva = 1;

// Stores a content of 639 characters and reads it back; the release that restores the
// partition between rounds is not timed.
void BM_EXT3_GuardarYLeer639(benchmark::State& state) {
  DiscoPrueba d(Orden::kExt3Fat, static_cast<int>(state.range(0)));
  const std::string texto(639, 'c');
  for (auto _ : state) {
    long long k = EXT3guardar(d.ctx(), texto, "file", kActiva, d.disco());
    Inodo ino = EXT3obtener_inodo(d.ctx(), k, kActiva, d.disco());
    benchmark::DoNotOptimize(EXT3loaddata(d.ctx(), "", kActiva, d.disco(), ino));
    state.PauseTiming();
    EXT3_delete_all(d.ctx(), "", k, kActiva, 0, d.disco());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EXT3_GuardarYLeer639)->Arg(4)->Arg(128)->Unit(benchmark::kMicrosecond);

// Creates a folder inside a folder that already lists 50 entries; the folder is taken
// out again, untimed, between rounds.
void BM_EXT3_CrearCarpetaEnCarpetaDe50(benchmark::State& state) {
  DiscoPrueba d(Orden::kExt3Fat, static_cast<int>(state.range(0)));
  EXT3_crear_carpeta(d.ctx(), "base", 1, kActiva, d.disco());
  const long long base = 2;
  for (int i = 0; i < 50; ++i) {
    EXT3_crear_carpeta(d.ctx(), "entrada_" + std::to_string(i), base, kActiva, d.disco());
  }
  auto contenido = [&] {
    Inodo ino = EXT3obtener_inodo(d.ctx(), base, kActiva, d.disco());
    return EXT3loaddata(d.ctx(), "", kActiva, d.disco(), ino);
  };
  const std::string original = contenido();
  for (auto _ : state) {
    EXT3_crear_carpeta(d.ctx(), "nueva", base, kActiva, d.disco());
    state.PauseTiming();
    std::string con_nueva = contenido();
    long long nueva = std::stoll(con_nueva.substr(con_nueva.rfind(' ') + 1));
    EXT3_delete_all(d.ctx(), "", nueva, kActiva, 0, d.disco());
    EXT3actualiza(d.ctx(), original, "dir", base, kActiva, d.disco());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EXT3_CrearCarpetaEnCarpetaDe50)->Arg(4)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovarn::prueba
