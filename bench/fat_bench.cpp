// FAT library operations on in-memory disks of 4 and 128 MB whose table and data
// region are full up to their last records, so that every scan crosses the region.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "menus/apertura.h"
#include "fat/pasos.h"
#include "registros/fat_layout.h"
#include "support/disco_prueba.h"
#include "support/fat_pasos_prueba.h"

namespace tovarn::prueba {
namespace {

constexpr long long kLibres = 20;  // data records left free at the region's end

// A disk whose FAT table holds n - 2 folders at the top level, one free record and one
// file whose chain takes all but the last kLibres data records, written straight into
// the image.
struct DiscoLleno {
  explicit DiscoLleno(int megas) : disco(Orden::kFatExt3, megas) {
    auto& img = disco.bytes();
    Boot boot;
    std::copy_n(img.begin() + disco.inicio_activa(), Boot::kTamano, boot.bytes.begin());
    l = FatLayout::para(disco.inicio_activa(),
                        FatLayout::n_para_tamano(boot.numero(Boot::tamano_sistema)));
    auto poner = [&](long long offset, const auto& r) {
      std::copy(r.bytes.begin(), r.bytes.end(), img.begin() + offset);
    };
    for (long long k = 1; k < l.n - 1; ++k) {
      Tabla t;
      t.poner(Tabla::estado, "1");
      t.poner(Tabla::nombre, "carpeta" + std::to_string(k));
      t.poner(Tabla::tipo, "dir");
      t.poner(Tabla::primer_bloque, "-1");
      t.poner(Tabla::nivel, "1");
      poner(l.tabla(k), t);
    }
    Tabla grande;
    grande.poner(Tabla::estado, "1");
    grande.poner(Tabla::nombre, "grande");
    grande.poner(Tabla::tipo, "file");
    grande.poner(Tabla::primer_bloque, "1");
    grande.poner(Tabla::nivel, "1");
    poner(l.tabla(l.n), grande);
    const long long usados = l.n - kLibres;
    for (long long k = 1; k <= usados; ++k) {
      Datos d;
      d.poner(Datos::estado, "1");
      d.poner(Datos::data, std::string(51, 'x'));
      d.poner(Datos::id, k);
      d.poner(Datos::siguiente, k < usados ? k + 1 : 0);
      poner(l.datos(k), d);
    }
    boot.poner(Boot::tablas_usadas, l.n - 1);
    boot.poner(Boot::tablas_libres, "1");
    boot.poner(Boot::siguiente_tabla_libre, l.n - 1);
    boot.poner(Boot::bloques_usados, usados);
    boot.poner(Boot::bloques_libres, kLibres);
    boot.poner(Boot::siguiente_bloque_libre, usados + 1);
    poner(l.inicio, boot);
  }

  DiscoPrueba disco;
  FatLayout l;
};

DiscoLleno& disco_lleno(int megas) {
  static std::map<int, std::unique_ptr<DiscoLleno>> discos;
  auto& d = discos[megas];
  if (!d) d = std::make_unique<DiscoLleno>(megas);
  return *d;
}

const std::string kContenido(639, 'c');
const AvisosFat kSinAvisos = [](const AvisoFat&) {};

// A file of 639 characters made in the free table record and deleted again, each as one
// action of its own.
void BM_FAT_crear_y_eliminar_639(benchmark::State& state) {
  DiscoLleno& d = disco_lleno(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    {
      DiscoAbierto abierto = abrir_disco(d.disco.ctx(), d.disco.disco());
      PasosFat(abierto, Lado::kActiva).crear_archivo("nuevo", kContenido, 1, "", "01/01/01 00:00");
    }
    DiscoAbierto abierto = abrir_disco(d.disco.ctx(), d.disco.disco());
    PasosFat fat(abierto, Lado::kActiva);
    fat.eliminar(*fat.planear_eliminar("nuevo", 1, "", false, kSinAvisos), kSinAvisos);
  }
  state.SetLabel("crear y eliminar, n = " + std::to_string(d.l.n));
}
BENCHMARK(BM_FAT_crear_y_eliminar_639)->Arg(4)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_FATloaddata_639(benchmark::State& state) {
  DiscoLleno& d = disco_lleno(static_cast<int>(state.range(0)));
  fat_crear_archivo(d.disco.ctx(), d.disco.disco(), Lado::kActiva, "nuevo", kContenido, 1, "");
  const long long primero =
      fat_buscar_entrada(d.disco.ctx(), d.disco.disco(), Lado::kActiva, 1, "", "nuevo")
          ->numero(Tabla::primer_bloque);
  for (auto _ : state) {
    benchmark::DoNotOptimize(fat_contenido(d.disco.ctx(), d.disco.disco(), Lado::kActiva, primero));
  }
  fat_eliminar(d.disco.ctx(), d.disco.disco(), Lado::kActiva, "nuevo", 1, "", false, "dk://");
  state.SetLabel("n = " + std::to_string(d.l.n));
}
BENCHMARK(BM_FATloaddata_639)->Arg(4)->Arg(128)->Unit(benchmark::kMicrosecond);

// The lookup of the last folder: a scan of the whole table.
void BM_FATbuscar_entrada_ultima(benchmark::State& state) {
  DiscoLleno& d = disco_lleno(static_cast<int>(state.range(0)));
  const std::string ultima = "carpeta" + std::to_string(d.l.n - 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        fat_buscar_entrada(d.disco.ctx(), d.disco.disco(), Lado::kActiva, 1, "", ultima));
  }
  state.SetLabel(ultima);
}
BENCHMARK(BM_FATbuscar_entrada_ultima)->Arg(4)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_FATrepetido_carpeta_llena(benchmark::State& state) {
  DiscoLleno& d = disco_lleno(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(fat_repetido(d.disco.ctx(), d.disco.disco(), 1, "", "nueva"));
  }
  state.SetLabel(std::to_string(d.l.n) + " entradas");
}
BENCHMARK(BM_FATrepetido_carpeta_llena)->Arg(4)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovarn::prueba
