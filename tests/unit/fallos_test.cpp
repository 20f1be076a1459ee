// Faults injected at the image interface: each read, then each write, of a few whole
// operations fails in turn, and the operation must end with the damage message, write
// nothing between the failure and that message, and leave the image its size.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "imagen/imagen_memoria.h"
#include "support/disco_prueba.h"
#include "support/fuzz_directorio.h"
#include "support/fuzz_sesion.h"

namespace tovarn {
namespace {

using prueba::kRutaFuzz;

// Hands every access on to an in-memory environment and notes the first one that
// failed and any write made after it before the damage was reported.
class EntornoVigilado : public EntornoImagenes {
 public:
  EntornoVigilado(EntornoMemoria& memoria, const std::ostringstream& salida)
      : memoria_(memoria), salida_(salida) {}

  using EntornoImagenes::abrir;
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado) override {
    std::unique_ptr<ArchivoImagen> a = memoria_.abrir(ruta, estado);
    if (!a) return nullptr;
    return std::make_unique<Archivo>(*this, std::move(a));
  }
  bool crear(const std::string& ruta, std::uint64_t tamano) override {
    return memoria_.crear(ruta, tamano);
  }
  bool existe(const std::string& ruta) const override { return memoria_.existe(ruta); }
  Reserva reservar(const std::string& ruta) override { return memoria_.reservar(ruta); }

  bool fallo = false;                // an access has failed
  bool escrito_tras_fallo = false;   // and a write came before the damage message
  std::size_t salida_al_fallar = 0;  // what had been printed when it failed

 private:
  class Archivo : public ArchivoImagen {
   public:
    Archivo(EntornoVigilado& e, std::unique_ptr<ArchivoImagen> a) : e_(e), a_(std::move(a)) {}
    std::uint64_t tamano() const override { return a_->tamano(); }
    bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
      return e_.anotar(a_->leer(offset, destino, n));
    }
    bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override {
      if (e_.fallo && !prueba::hay_dano(e_.salida_.str().substr(e_.salida_al_fallar))) {
        e_.escrito_tras_fallo = true;
      }
      return e_.anotar(a_->escribir(offset, origen, n));
    }

   private:
    EntornoVigilado& e_;
    std::unique_ptr<ArchivoImagen> a_;
  };

  bool anotar(bool ok) {
    if (!ok && !fallo) {
      fallo = true;
      salida_al_fallar = salida_.str().size();
    }
    return ok;
  }

  EntornoMemoria& memoria_;
  const std::ostringstream& salida_;
};

// A disk with the folder a and the file f at the root, in either order.
std::vector<unsigned char> disco_con_entradas(prueba::Orden orden) {
  prueba::DiscoPrueba d(orden);
  EntornoMemoria memoria;
  prueba::cargar_imagen(memoria, d.bytes());
  const std::string guion = orden == prueba::Orden::kExt3Fat
                                ? "1\n3\na\n8\nf\n" + std::string(150, 'x') + "\n15\n9\n"
                                : "1\n1\na\n6\nf\n" + std::string(150, 'x') + "\n11\n9\n";
  prueba::SesionFuzz s = prueba::correr_sesion(memoria, guion);
  EXPECT_EQ(s.fallo, "");
  EXPECT_FALSE(prueba::hay_dano(s.salida)) << s.salida;
  return memoria.bytes(kRutaFuzz);
}

struct Operacion {
  const char* que;
  prueba::Orden orden;
  std::string guion;  // from the disk menu; the input ends right after the operation
};

const std::string kTexto(200, 'y');

void PrintTo(const Operacion& op, std::ostream* os) {
  *os << op.que;
}

// EXT3 root: a (3), f (4), menu from 5; FAT top level: a (1), f (2), menu from 3.
const Operacion kOperaciones[] = {
    {"montar EXT3", prueba::Orden::kExt3Fat, "1\n15\n"},
    {"crear carpeta EXT3", prueba::Orden::kExt3Fat, "1\n5\nb\n"},
    {"crear archivo EXT3", prueba::Orden::kExt3Fat, "1\n9\ng\n" + kTexto + "\n"},
    {"editar EXT3", prueba::Orden::kExt3Fat, "1\n4\n1\n" + kTexto + "\n"},
    {"eliminar archivo EXT3", prueba::Orden::kExt3Fat, "1\n10\nf\n"},
    {"eliminar carpeta EXT3", prueba::Orden::kExt3Fat, "1\n6\na\n"},
    {"reporte EXT3", prueba::Orden::kExt3Fat, "6\n3\n\n"},
    {"montar FAT", prueba::Orden::kFatExt3, "1\n11\n"},
    {"crear carpeta FAT", prueba::Orden::kFatExt3, "1\n3\nb\n"},
    {"crear archivo FAT", prueba::Orden::kFatExt3, "1\n7\ng\n" + kTexto + "\n"},
    {"editar FAT", prueba::Orden::kFatExt3, "1\n2\n1\n" + kTexto + "\n"},
    {"eliminar archivo FAT", prueba::Orden::kFatExt3, "1\n8\nf\n"},
    {"eliminar carpeta FAT", prueba::Orden::kFatExt3, "1\n4\na\n"},
    {"reporte FAT", prueba::Orden::kFatExt3, "6\n1\n\n"},
};

// Reports are written under the working directory: each case runs in a fresh one.
class Fallos : public ::testing::TestWithParam<Operacion> {
  prueba::DirectorioDeTrabajo dir_;
};

enum class Acceso { kLectura, kEscritura };

// Runs the operation with the k-th access of the kind armed to fail (0: none); returns
// how many accesses of that kind the session made.
long long correr(const Operacion& op, const std::vector<unsigned char>& disco, Acceso acceso,
                 long long k) {
  EntornoMemoria memoria;
  prueba::cargar_imagen(memoria, disco);
  std::ostringstream salida;
  EntornoVigilado vigilado(memoria, salida);
  (acceso == Acceso::kLectura ? memoria.fallar_lectura : memoria.fallar_escritura) = k;
  prueba::SesionFuzz s = prueba::correr_sesion(vigilado, memoria, op.guion, salida);
  const std::string donde = std::string(op.que) +
                            (acceso == Acceso::kLectura ? ", lectura " : ", escritura ") +
                            std::to_string(k);
  EXPECT_EQ(s.fallo, "") << donde;
  if (k == 0) {
    EXPECT_FALSE(vigilado.fallo) << donde;
    EXPECT_FALSE(prueba::hay_dano(s.salida)) << donde << "\n" << s.salida;
  } else {
    EXPECT_TRUE(vigilado.fallo) << donde;
    EXPECT_TRUE(prueba::hay_dano(s.salida.substr(vigilado.salida_al_fallar))) << donde << "\n"
                                                                              << s.salida;
    EXPECT_FALSE(vigilado.escrito_tras_fallo) << donde << "\n" << s.salida;
  }
  return acceso == Acceso::kLectura ? memoria.lecturas : memoria.escrituras;
}

TEST_P(Fallos, CadaAccesoQueFallaTerminaLaOperacionConElMensajeDeDano) {
  const Operacion& op = GetParam();
  const std::vector<unsigned char> disco = disco_con_entradas(op.orden);
  for (Acceso acceso : {Acceso::kLectura, Acceso::kEscritura}) {
    // A report only reads the image.
    const long long n = correr(op, disco, acceso, 0);
    if (acceso == Acceso::kLectura) {
      ASSERT_GT(n, 0) << op.que;
    }
    for (long long k = 1; k <= n; ++k) correr(op, disco, acceso, k);
  }
}

INSTANTIATE_TEST_SUITE_P(Operaciones, Fallos, ::testing::ValuesIn(kOperaciones),
                         [](const ::testing::TestParamInfo<Operacion>& i) {
                           std::string n = i.param.que;
                           for (char& c : n) {
                             if (c == ' ') c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace tovarn
