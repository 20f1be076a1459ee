// Replays through the fuzzing harnesses what the fuzzers found, and their seed corpus,
// so that the normal test build (and its sanitizer run) keeps them fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fuzz_directorio.h"
#include "support/fuzz_entrada.h"
#include "support/fuzz_imagen.h"
#include "support/fuzz_sesion.h"

namespace tovarn {
namespace {

namespace fs = std::filesystem;
using prueba::CasoImagen;
using prueba::Parche;
using namespace std::string_literals;

// The sessions write reports: each case runs in a fresh working directory.
class Fuzz : public ::testing::Test {
 protected:
  static std::vector<std::string> corpus(const std::string& objetivo) {
    std::vector<std::string> v;
    const fs::path dir = fs::path(__FILE__).parent_path() / "../../fuzz/corpus" / objetivo;
    // The seeds written by hand; the generated ones lie in subfolders, for the fuzzer.
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::ifstream f(e.path(), std::ios::binary);
      std::ostringstream s;
      s << f.rdbuf();
      v.push_back(s.str());
    }
    return v;
  }

  prueba::DirectorioDeTrabajo dir_;
};

TEST_F(Fuzz, ElDiscoPobladoSeRecorreSinDanoEnAmbosSistemas) {
  for (bool fat : {false, true}) {
    const std::string salida = prueba::salida_sin_parches(fat);
    EXPECT_FALSE(prueba::hay_dano(salida)) << salida;
    EXPECT_EQ(salida.find("Seleccione una opcion valida"), std::string::npos) << salida;
    EXPECT_NE(salida.find("Se renombro el archivo correctamente"), std::string::npos) << salida;
    EXPECT_EQ(prueba::probar_caso(CasoImagen{fat, {}}), "");
  }
}

TEST_F(Fuzz, ElCorpusDeEntradaPasaLasReglas) {
  for (const std::string& datos : corpus("entrada_fuzz")) {
    EXPECT_EQ(prueba::fuzz_entrada(datos), "");
  }
}

TEST_F(Fuzz, ElCorpusDeImagenesPasaLasReglas) {
  for (const std::string& datos : corpus("imagen_fuzz")) {
    EXPECT_EQ(prueba::fuzz_imagen(datos), "");
  }
}

// Each input crashed the program or broke a rule before its fault was mended.
struct EntradaHallada {
  const char* que;
  std::string datos;  // first byte: the disk's order (even EXT3 - FAT, odd FAT - EXT3)
};

const EntradaHallada kEntradas[] = {
    // A NUL byte in a typed name reached the record codec, whose refusal left the menu.
    {"nombre de carpeta con NUL",
     "\1"
     "1\n1\nz\0\n"s},
    // The same in the user name asked when a FAT partition is protected.
    {"usuario con NUL",
     "\0"
     "3\n1\n1\nana\0\nana\nclave\n"s},
    // Changes on an EXT3-active disk whose FAT mirror is protected, the input ending at
    // the mirror's login: each was made on the EXT3 partition only. The later ones first
    // create file f, leave the mount (which forgets the login) and mount again.
    {"carpeta cortada en el login del espejo",
     "\0"
     "3\n1\n1\nana\nclave\n1\n3\nx\n"s},
    {"archivo cortado en el login del espejo",
     "\0"
     "3\n1\n1\nana\nclave\n1\n7\nf\nhola\n"s},
    {"borrado cortado en el login del espejo",
     "\0"
     "3\n1\n1\nana\nclave\n1\n7\nf\nhola\nana\nclave\n14\n1\n9\nf\n"s},
    {"renombre cortado en el login del espejo",
     "\0"
     "3\n1\n1\nana\nclave\n1\n7\nf\nhola\nana\nclave\n14\n1\n10\nf\ng\n"s},
    {"edicion cortada en el login del espejo",
     "\0"
     "3\n1\n1\nana\nclave\n1\n7\nf\nhola\nana\nclave\n14\n1\n3\n1\nadios\n"s},
};

TEST_F(Fuzz, LasEntradasHalladasPasanLasReglas) {
  for (const EntradaHallada& e : kEntradas) {
    EXPECT_EQ(prueba::fuzz_entrada(e.datos), "") << e.que;
  }
}

// Each patch list crashed or broke a rule before its fault was mended.
struct CasoDanado {
  const char* que;
  CasoImagen caso;
};

const CasoDanado kDanados[] = {
    // A broken FAT chain ended the EXT3 edit's room check with an exception whose
    // unwinding ran the wrong destructor: two different types shared one name.
    {"cadena FAT rota al editar", {false, {{2328103, std::string("\0\0", 2)}}}},
};

// A counter read at the largest number its field holds, then counted up (a mount) or
// given back to (a release), could not be written back: the record codec's refusal left
// the disk menu and ended the program. They are damage, reported before any write.
const CasoDanado kContadoresLlenos[] = {
    {"bloques libres EXT3 al maximo", {false, {{132 + 38, "999999999"}}}},
    {"inodos libres EXT3 al maximo", {false, {{132 + 47, "999999999"}}}},
    {"montajes EXT3 al maximo", {false, {{132 + 122, "999999999"}}}},
    {"montajes FAT al maximo", {true, {{2097469 + 282, "999999999"}}}},
};

TEST_F(Fuzz, LosContadoresAlMaximoTerminanConElMensajeDeDano) {
  for (const CasoDanado& d : kContadoresLlenos) {
    const prueba::SesionFuzz s = prueba::correr_caso(d.caso);
    EXPECT_EQ(s.fallo, "") << d.que;
    EXPECT_TRUE(prueba::hay_dano(s.salida)) << d.que;
  }
}

TEST_F(Fuzz, LosDiscosDanadosHalladosTerminanConElMensajeDeDano) {
  for (const CasoDanado& d : kDanados) {
    const prueba::SesionFuzz s = prueba::correr_caso(d.caso);
    EXPECT_EQ(s.fallo, "") << d.que;
    EXPECT_TRUE(prueba::hay_dano(s.salida)) << d.que;
    // The same case as the fuzzer's bytes, through the decoder, with each part alone.
    for (prueba::Parte parte :
         {prueba::Parte::kRecorridos, prueba::Parte::kNavegar, prueba::Parte::kCambios,
          prueba::Parte::kReportes, prueba::Parte::kVerificar}) {
      CasoImagen caso = d.caso;
      caso.parte = parte;
      const std::string datos = prueba::escribir_caso(caso);
      EXPECT_EQ(prueba::leer_caso(datos).parte, parte) << d.que;
      EXPECT_EQ(prueba::fuzz_imagen(datos), "") << d.que;
    }
  }
}

}  // namespace
}  // namespace tovarn
