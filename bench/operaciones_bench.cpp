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

#include "ext3/almacen.h"
#include "ext3/contenido.h"
#include "fat/entradas.h"
#include "journal/bitacora.h"
#include "journal/espejo.h"
#include "shell/ayudas.h"
#include "support/disco_prueba.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;

constexpr int kActiva = 1;
constexpr int kEspejo = 0;
constexpr long long kRaizExt3 = 1;
constexpr const char* kRuta = "d1://";
// Every case runs this many rounds: each round adds at most two journal records per
// partition, so the 4 MB disk's journals (about 1400 slots) never fill and both sizes
// do the same rounds.
constexpr int kRondas = 200;

const std::string kTextoA(200, 'a');
const std::string kTextoB(200, 'b');

// A partitioned disk whose top folder holds ten folders and ten files of 200
// characters, with the mirror already logged in; in memory, or copied to a real image
// file in a temporary directory that is the working directory while it lives.
class Banco {
 public:
  Banco(bool ext3, int megas, bool archivo)
      : ext3_(ext3),
        memoria_(ext3 ? Orden::kExt3Fat : Orden::kFatExt3, megas),
        consola_(in_, out_),
        ctx_archivo_(consola_, posix_) {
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
      ctx_ = &ctx_archivo_;
    } else {
      ctx_ = &memoria_.ctx();
    }
    ctx_->g.login = 1;
    for (char i = '0'; i <= '9'; ++i) {
      crear("dir", std::string{'c', i}, "");
      crear("file", std::string{'p', i}, kTextoA);
    }
  }
  ~Banco() {
    if (dir_.empty()) return;
    fs::current_path(anterior_);
    fs::remove_all(dir_);
  }
  Banco(const Banco&) = delete;
  Banco& operator=(const Banco&) = delete;

  Contexto& ctx() { return *ctx_; }
  const Disco& disco() const { return memoria_.disco(); }

  void crear(const char* tipo, const std::string& nombre, const std::string& contenido) {
    entrada(nombre + "\n" + contenido + "\n");
    if (ext3_) {
      EXT3crear_data(*ctx_, tipo, kRaizExt3, 1, "", kRuta, disco());
    } else {
      FATcrear_data(*ctx_, tipo, 1, "", kRaizExt3, kRuta, disco());
    }
  }
  void eliminar(const char* tipo, const std::string& nombre) {
    entrada(nombre + "\n");
    if (ext3_) {
      EXT3eliminar_data(*ctx_, tipo, kRaizExt3, 1, "", kRuta, disco());
    } else {
      FATeliminar_data(*ctx_, tipo, 1, "", kRaizExt3, kRuta, disco());
    }
  }
  void renombrar(const std::string& viejo, const std::string& nuevo) {
    entrada(viejo + "\n" + nuevo + "\n");
    if (ext3_) {
      EXT3renombrar_data(*ctx_, kRaizExt3, 1, "", kRuta, disco());
    } else {
      FATrenombrar_data(*ctx_, 1, "", kRaizExt3, kRuta, disco());
    }
  }

  // What the file view of a top-level file carries: the inode of the EXT3 side, the
  // first data record of the FAT side (found as the navigator finds them).
  struct VistaArchivo {
    long long inodo;
    long long primer_bloque;
  };
  VistaArchivo vista(const std::string& nombre) {
    int lado_ext3 = ext3_ ? kActiva : kEspejo;
    Inodo raiz = EXT3obtener_inodo(*ctx_, kRaizExt3, lado_ext3, disco());
    long long inodo = 0;
    for (int linea = 3; inodo == 0; ++linea) {
      Seleccion s = EXT3get_inodo_from_seleccion(*ctx_, linea, lado_ext3, raiz, disco());
      if (s.nombre == nombre) inodo = s.inodo.numero(Inodo::id);
    }
    auto tabla = FATbuscar_entrada(*ctx_, 1, "", nombre, ext3_ ? kEspejo : kActiva, disco());
    return {inodo, tabla ? tabla->numero(Tabla::primer_bloque) : -1};
  }
  void editar(const std::string& nombre, const VistaArchivo& v, const std::string& texto) {
    entrada("\n" + texto + "\n");
    if (ext3_) {
      EXT3editar_data(*ctx_, v.inodo, 2, nombre, v.primer_bloque, kRuta + nombre, disco());
    } else {
      FATeditar_data(*ctx_, 2, nombre, v.inodo, v.primer_bloque, kRuta + nombre, disco());
    }
  }

  void vaciar_salida() {
    out_.str("");
    memoria_.salida();
  }

 private:
  void entrada(const std::string& texto) {
    if (ctx_ == &ctx_archivo_) {
      in_.clear();
      in_.str(texto);
    } else {
      memoria_.entrada(texto);
    }
  }

  bool ext3_;
  DiscoPrueba memoria_;
  std::istringstream in_;
  std::ostringstream out_;
  Consola consola_;
  EntornoPosix posix_;
  Contexto ctx_archivo_;
  Contexto* ctx_ = nullptr;
  std::string dir_;
  fs::path anterior_;
};

// state.range: 0 FAT active / 1 EXT3 active, disk MB, 0 in memory / 1 real file.
Banco banco(const benchmark::State& state) {
  return Banco(state.range(0) == 1, static_cast<int>(state.range(1)), state.range(2) == 1);
}

// Untimed work inside a round.
template <class F>
void sin_medir(benchmark::State& state, F&& f) {
  state.PauseTiming();
  f();
  state.ResumeTiming();
}

void BM_Operacion_CrearCarpeta(benchmark::State& state) {
  Banco b = banco(state);
  for (auto _ : state) {
    b.crear("dir", "nueva", "");
    sin_medir(state, [&] {
      b.eliminar("dir", "nueva");
      b.vaciar_salida();
    });
  }
}

void BM_Operacion_CrearArchivo(benchmark::State& state) {
  Banco b = banco(state);
  for (auto _ : state) {
    b.crear("file", "nuevo", kTextoA);
    sin_medir(state, [&] {
      b.eliminar("file", "nuevo");
      b.vaciar_salida();
    });
  }
}

void BM_Operacion_Editar(benchmark::State& state) {
  Banco b = banco(state);
  bool a = false;
  for (auto _ : state) {
    Banco::VistaArchivo v{};
    sin_medir(state, [&] {
      v = b.vista("p0");
      b.vaciar_salida();
    });
    b.editar("p0", v, a ? kTextoA : kTextoB);
    a = !a;
  }
}

void BM_Operacion_Renombrar(benchmark::State& state) {
  Banco b = banco(state);
  bool ida = true;
  for (auto _ : state) {
    b.renombrar(ida ? "p1" : "q1", ida ? "q1" : "p1");
    ida = !ida;
    sin_medir(state, [&] { b.vaciar_salida(); });
  }
}

void BM_Operacion_EliminarArchivo(benchmark::State& state) {
  Banco b = banco(state);
  for (auto _ : state) {
    sin_medir(state, [&] {
      b.crear("file", "borrable", kTextoA);
      b.vaciar_salida();
    });
    b.eliminar("file", "borrable");
  }
}

void BM_Operacion_Bitacora(benchmark::State& state) {
  Banco b = banco(state);
  for (auto _ : state) {
    Bitacora_registro(b.ctx(), "Crear carpeta", 1, kRuta, "Carpeta creada: nueva", kActiva,
                      b.disco());
  }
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
