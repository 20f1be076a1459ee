// Library timings of single user operations through the mirrored changes (create a
// folder or a file, edit, rename, delete, one journal record), EXT3 and FAT active, on
// 4 MB and 128 MB disks, in memory and on a real file: the growth of an operation's cost
// with the disk's size shows beside its cost on the small disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bitacora/bitacora.h"
#include "menus/ayudas.h"
#include "menus/cambios.h"
#include "menus/contexto.h"
#include "support/bitacora_prueba.h"
#include "support/disco_prueba.h"
#include "support/ext3_acciones.h"
#include "support/fat_pasos_prueba.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;

constexpr int kActiva = 1;
constexpr int kEspejo = 0;
constexpr long long kRaizExt3 = 1;
constexpr const char* kRuta = "dk://";
// Every case runs this many rounds: each round adds at most two journal records per
// partition, so the 4 MB disk's journals (about 1400 slots) never fill and both sizes
// do the same rounds.
constexpr int kRondas = 200;

const std::string kTextoA(200, 'a');
const std::string kTextoB(200, 'b');

// What the timed part of a case asked of the image layer.
struct Cuentas {
  bool activas = false;
  double aperturas = 0, lecturas = 0, leidos = 0, escrituras = 0, escritos = 0, vistas = 0;
};

// An image that counts its transfers, in front of a real file or an in-memory one.
class ArchivoContado : public ArchivoImagen {
 public:
  ArchivoContado(std::unique_ptr<ArchivoImagen> base, Cuentas& c) : base_(std::move(base)), c_(c) {}
  std::uint64_t tamano() const override { return base_->tamano(); }
  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
    if (c_.activas) c_.lecturas += 1, c_.leidos += static_cast<double>(n);
    return base_->leer(offset, destino, n);
  }
  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override {
    if (c_.activas) c_.escrituras += 1, c_.escritos += static_cast<double>(n);
    return base_->escribir(offset, origen, n);
  }
  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override {
    if (c_.activas) c_.escrituras += 1, c_.escritos += static_cast<double>(n);
    return base_->poner_a_cero(offset, n);
  }
  // A region seen in place: one view, whatever its length.
  bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) override {
    if (c_.activas) c_.vistas += 1;
    return base_->ver(offset, n, vista);
  }

 private:
  std::unique_ptr<ArchivoImagen> base_;
  Cuentas& c_;
};

class EntornoContado : public EntornoImagenes {
 public:
  EntornoContado(EntornoImagenes& base, Cuentas& c) : base_(base), c_(c) {}
  bool crear(const std::string& ruta, std::uint64_t tamano) override {
    return base_.crear(ruta, tamano);
  }
  bool existe(const std::string& ruta) const override { return base_.existe(ruta); }
  Reserva reservar(const std::string& ruta) override { return base_.reservar(ruta); }

  using EntornoImagenes::abrir;
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado) override {
    if (c_.activas) c_.aperturas += 1;
    auto a = base_.abrir(ruta, estado);
    return a ? std::make_unique<ArchivoContado>(std::move(a), c_) : nullptr;
  }

 private:
  EntornoImagenes& base_;
  Cuentas& c_;
};

// A partitioned disk whose top folder holds ten folders and ten files of 200
// characters, with the mirror already logged in; in memory, or copied to a real image
// file in a temporary directory that is the working directory while it lives. Every
// image access goes through the counting environment.
class Banco {
 public:
  Banco(bool ext3, int megas, bool archivo)
      : ext3_(ext3),
        memoria_(ext3 ? Orden::kExt3Fat : Orden::kFatExt3, megas),
        consola_(in_, out_),
        contado_(archivo ? static_cast<EntornoImagenes&>(posix_) : memoria_.entorno(), cuentas_),
        ctx_(consola_, contado_) {
    if (archivo) {
      char plantilla[] = "/tmp/tovarn-operaciones-XXXXXX";
      dir_ = mkdtemp(plantilla);
      anterior_ = fs::current_path();
      fs::create_directory(fs::path(dir_) / "sistema");
      fs::current_path(dir_);
      std::ofstream(memoria_.ctx().g.directorio, std::ios::binary)
          .write(reinterpret_cast<const char*>(memoria_.bytes().data()),
                 static_cast<std::streamsize>(memoria_.bytes().size()));
      std::vector<unsigned char>().swap(memoria_.bytes());
    }
    ctx_.g.login = 1;
    for (char i = '0'; i <= '9'; ++i) {
      crear("dir", std::string{'c', i}, "");
      crear("file", std::string{'p', i}, kTextoA);
    }
    vaciar_salida();
  }
  ~Banco() {
    if (dir_.empty()) return;
    fs::current_path(anterior_);
    fs::remove_all(dir_);
  }
  Banco(const Banco&) = delete;
  Banco& operator=(const Banco&) = delete;

  // Counts only what runs between the two calls.
  void contar(bool si) { cuentas_.activas = si; }
  // The counts per round, as the case's counters.
  void informar(benchmark::State& state) const {
    auto por_ronda = [](double v) {
      return benchmark::Counter(v, benchmark::Counter::kAvgIterations);
    };
    state.counters["aperturas"] = por_ronda(cuentas_.aperturas);
    state.counters["lecturas"] = por_ronda(cuentas_.lecturas);
    state.counters["KiB_leidos"] = por_ronda(cuentas_.leidos / 1024);
    state.counters["escrituras"] = por_ronda(cuentas_.escrituras);
    state.counters["KiB_escritos"] = por_ronda(cuentas_.escritos / 1024);
    state.counters["vistas"] = por_ronda(cuentas_.vistas);
  }

  Contexto& ctx() { return ctx_; }
  const Disco& disco() const { return memoria_.disco(); }

  void crear(const char* tipo, const std::string& nombre, const std::string& contenido) {
    entrada(nombre + "\n" + contenido + "\n");
    if (ext3_) {
      EXT3crear_data(ctx_, tipo, kRaizExt3, 1, "", kRuta, disco());
    } else {
      FATcrear_data(ctx_, tipo, 1, "", kRaizExt3, kRuta, disco());
    }
  }
  void eliminar(const char* tipo, const std::string& nombre) {
    entrada(nombre + "\n");
    if (ext3_) {
      EXT3eliminar_data(ctx_, tipo, kRaizExt3, 1, "", kRuta, disco());
    } else {
      FATeliminar_data(ctx_, tipo, 1, "", kRaizExt3, kRuta, disco());
    }
  }
  void renombrar(const std::string& viejo, const std::string& nuevo) {
    entrada(viejo + "\n" + nuevo + "\n");
    if (ext3_) {
      EXT3renombrar_data(ctx_, kRaizExt3, 1, "", kRuta, disco());
    } else {
      FATrenombrar_data(ctx_, 1, "", kRaizExt3, kRuta, disco());
    }
  }

  // What the file view of a top-level file carries: the inode of the EXT3 side, the
  // first data record of the FAT side (found as the navigator finds them).
  struct VistaArchivo {
    long long inodo;
    long long primer_bloque;
  };
  VistaArchivo vista(const std::string& nombre) {
    long long inodo =
        *ext3_buscar(ctx_, disco(), ext3_ ? Lado::kActiva : Lado::kEspejo, kRaizExt3, nombre);
    auto tabla =
        fat_buscar_entrada(ctx_, disco(), lado_de(ext3_ ? kEspejo : kActiva), 1, "", nombre);
    return {inodo, tabla ? tabla->numero(Tabla::primer_bloque) : -1};
  }
  void editar(const std::string& nombre, const VistaArchivo& v, const std::string& texto) {
    entrada("\n" + texto + "\n");
    if (ext3_) {
      EXT3editar_data(ctx_, v.inodo, 2, nombre, v.primer_bloque, kRuta + nombre, disco());
    } else {
      FATeditar_data(ctx_, 2, nombre, v.inodo, v.primer_bloque, kRuta + nombre, disco());
    }
  }

  void vaciar_salida() { out_.str(""); }

 private:
  void entrada(const std::string& texto) {
    in_.clear();
    in_.str(texto);
  }

  bool ext3_;
  DiscoPrueba memoria_;
  std::istringstream in_;
  std::ostringstream out_;
  Consola consola_;
  EntornoPosix posix_;
  Cuentas cuentas_;
  EntornoContado contado_;
  Contexto ctx_;
  std::string dir_;
  fs::path anterior_;
};

// state.range: 0 FAT active / 1 EXT3 active, disk MB, 0 in memory / 1 real file.
Banco banco(const benchmark::State& state) {
  return Banco(state.range(0) == 1, static_cast<int>(state.range(1)), state.range(2) == 1);
}

// Untimed, uncounted work inside a round.
template <class F>
void sin_medir(benchmark::State& state, Banco& b, F&& f) {
  state.PauseTiming();
  b.contar(false);
  f();
  b.vaciar_salida();
  b.contar(true);
  state.ResumeTiming();
}

// Runs the rounds, counting the image accesses of their timed parts.
template <class F>
void rondas(benchmark::State& state, Banco& b, F&& ronda) {
  b.contar(true);
  for (auto _ : state) ronda();
  b.contar(false);
  b.informar(state);
}

void BM_Operacion_CrearCarpeta(benchmark::State& state) {
  Banco b = banco(state);
  rondas(state, b, [&] {
    b.crear("dir", "nueva", "");
    sin_medir(state, b, [&] { b.eliminar("dir", "nueva"); });
  });
}

void BM_Operacion_CrearArchivo(benchmark::State& state) {
  Banco b = banco(state);
  rondas(state, b, [&] {
    b.crear("file", "nuevo", kTextoA);
    sin_medir(state, b, [&] { b.eliminar("file", "nuevo"); });
  });
}

void BM_Operacion_Editar(benchmark::State& state) {
  Banco b = banco(state);
  bool a = false;
  rondas(state, b, [&] {
    Banco::VistaArchivo v{};
    sin_medir(state, b, [&] { v = b.vista("p0"); });
    b.editar("p0", v, a ? kTextoA : kTextoB);
    a = !a;
  });
}

void BM_Operacion_Renombrar(benchmark::State& state) {
  Banco b = banco(state);
  bool ida = true;
  rondas(state, b, [&] {
    b.renombrar(ida ? "p1" : "q1", ida ? "q1" : "p1");
    ida = !ida;
  });
}

void BM_Operacion_EliminarArchivo(benchmark::State& state) {
  Banco b = banco(state);
  rondas(state, b, [&] {
    sin_medir(state, b, [&] { b.crear("file", "borrable", kTextoA); });
    b.eliminar("file", "borrable");
  });
}

void BM_Operacion_Bitacora(benchmark::State& state) {
  Banco b = banco(state);
  rondas(state, b, [&] {
    registrar_por_selector(b.ctx(), kActiva, b.disco(), "Crear carpeta", 1, kRuta,
                           "Carpeta creada: nueva");
  });
}

void casos(benchmark::internal::Benchmark* bm) {
  bm->ArgNames({"ext3", "MB", "archivo"});
  for (int ext3 : {1, 0}) {
    for (int archivo : {0, 1}) {
      for (int megas : {4, 128}) bm->Args({ext3, megas, archivo});
    }
  }
  bm->Iterations(kRondas)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Operacion_CrearCarpeta)->Apply(casos);
BENCHMARK(BM_Operacion_CrearArchivo)->Apply(casos);
BENCHMARK(BM_Operacion_Editar)->Apply(casos);
BENCHMARK(BM_Operacion_Renombrar)->Apply(casos);
BENCHMARK(BM_Operacion_EliminarArchivo)->Apply(casos);
BENCHMARK(BM_Operacion_Bitacora)->Apply(casos);

}  // namespace
}  // namespace tovarn::prueba
