// The command line: --verificar's exit statuses and messages, --help, --version.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/almacen_propio.h"
#include "registros/disco.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUso =
    "Uso: tovarn [--verificar NOMBRE | --reparar NOMBRE | --mapa NOMBRE | --help | --version]\n";

// Passes only the arguments and the standard input; every other option keeps its default. The
// vector is taken by value so that a braced list at the call can be moved into the options.
Ejecucion con_argumentos(std::vector<std::string> argumentos, const std::string& entrada = "") {
  OpcionesEjecucion o;
  o.argumentos = std::move(argumentos);
  return ejecutar(entrada, o);
}

// Each test in a store of its own.
class Verificar : public AlmacenPropio {
 protected:
  // A blank disk as the store creates it: its header, then zeros.
  void disco_en_blanco(const std::string& nombre, int megas = 4, const char* inicio_mbr = "79") {
    // Only these four header fields are set. With the default inicio_mbr of "79" the verifier
    // finds nothing to report; a test passes another value to plant one problem.
    Disco d;
    d.poner(Disco::nombre, nombre);
    d.poner(Disco::tamano, megas);
    d.poner(Disco::particiones, "0");
    d.poner(Disco::inicio_mbr, inicio_mbr);
    // The image must measure exactly what its header says: 4 megas << 20 gives 4194304 bytes. The
    // header is copied over the first of them and the rest stay zero.
    std::vector<char> bytes(static_cast<std::size_t>(megas) << 20, 0);
    std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin());
    // The temporary stream is flushed and closed at the end of this statement, so a test can
    // resize, rename or lock the file right after the call. The sistema folder must already be
    // there, since a stream does not create folders.
    std::ofstream(dir_ / "sistema" / nombre, std::ios::binary).write(bytes.data(), bytes.size());
  }
};

TEST_F(Verificar, UnDiscoSanoTerminaConEstadoCeroSinCambiarLaImagen) {
  disco_en_blanco("dk");
  std::vector<unsigned char> antes;
  {
    // The inner block closes this stream before the program runs, so the test holds nothing open
    // on the image meanwhile.
    std::ifstream f(dir_ / "sistema" / "dk", std::ios::binary);
    antes.assign(std::istreambuf_iterator<char>(f), {});
  }
  Ejecucion r = correr({"--verificar", "dk"});
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, "El disco dk esta sano\n");
  EXPECT_EQ(r.errores, "");
  // Compares the whole image byte for byte: a run that repaired or stamped anything would fail
  // here even with the right message.
  EXPECT_EQ(r.imagen("dk"), antes);
}

TEST_F(Verificar, UnDiscoConProblemasTerminaConEstadoUnoYUnaLineaPorProblema) {
  disco_en_blanco("dk", 4, "80");
  Ejecucion r = correr({"--verificar", "dk"});
  EXPECT_EQ(r.estado, 1);
  // One problem takes the singular closing line, "Se encontro 1 problema"; more than one takes the
  // plural form.
  EXPECT_EQ(r.salida,
            "Cabecera: inicio_mbr es '80' y deberia ser '79'\n"
            "Se encontro 1 problema en el disco dk\n");
}

TEST_F(Verificar, LoQueNoSePuedeVerificarTerminaConEstadoDos) {
  disco_en_blanco("corto");
  // Cuts the file to 1000 bytes but leaves the start of the header in place, so the verifier can
  // still read the 4 MB that the size contradicts.
  fs::resize_file(dir_ / "sistema" / "corto", 1000);
  disco_en_blanco("otro");
  // Renaming the file leaves the name inside the header as it was, so the two disagree: the file
  // is renombrado and the header says otro.
  fs::rename(dir_ / "sistema" / "otro", dir_ / "sistema" / "renombrado");
  fs::create_directory(dir_ / "sistema" / "carpeta");
  struct Caso {
    const char* nombre;
    const char* salida;
  } casos[] = {
      {"nada", "Error: el disco nada no existe\n"},
      {"corto",
       "Error: el disco corto no es valido o esta dañado (mide 1000 bytes y su cabecera dice 4 "
       "MB)\n"},
      {"renombrado",
       "Error: el disco renombrado no es valido o esta dañado (su cabecera lo llama 'otro')\n"},
      {"carpeta",
       "Error: el disco carpeta no es valido o esta dañado (no es un archivo regular)\n"},
  };
  // Status 2 means the check could not be made, as against 1 for a check that found problems. The
  // reason goes to standard output, not to the error stream.
  for (const Caso& c : casos) {
    Ejecucion r = correr({"--verificar", c.nombre});
    EXPECT_EQ(r.estado, 2) << c.nombre;
    EXPECT_EQ(r.salida, c.salida);
  }
}

TEST_F(Verificar, UnDiscoAbiertoPorOtroProcesoEstaEnUso) {
  disco_en_blanco("dk");
  // O_CLOEXEC keeps a program started by the test from inheriting this descriptor. The lock
  // belongs to this open file, so the program's own open of the disk competes with it.
  int fd = ::open((dir_ / "sistema" / "dk").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // LOCK_NB makes a lock that cannot be had fail at once instead of hanging the test.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  Ejecucion r = correr({"--verificar", "dk"});
  EXPECT_EQ(r.estado, 2);
  EXPECT_EQ(r.salida, "Error: el disco dk esta en uso por otro proceso\n");
  ::close(fd);
  // Closing the descriptor released the lock, so the same command now succeeds: the refusal came
  // from the lock and not from the disk.
  EXPECT_EQ(correr({"--verificar", "dk"}).estado, 0);
}

TEST_F(Verificar, VerificarNoCreaElAlmacen) {
  // fs::remove deletes a folder only when it is empty, and throws otherwise, so this relies on no
  // disk having been made in the store yet.
  fs::remove(dir_ / "sistema");
  Ejecucion r = correr({"--verificar", "dk"});
  EXPECT_EQ(r.estado, 2);
  EXPECT_EQ(r.salida, "Error: el disco dk no existe\n");
  EXPECT_FALSE(fs::exists(dir_ / "sistema"));
}

TEST(VerificarUnDiscoDelPrograma, LoQueElProgramaHaceEstaSanoYUnContadorAlteradoNo) {
  Ejecucion hecho = disco_dk_del_programa();
  ASSERT_EQ(hecho.estado, 0) << hecho.salida;
  OpcionesEjecucion o = verificar_dk_en(hecho);
  Ejecucion sano = ejecutar("", o);
  EXPECT_EQ(sano.estado, 0);
  EXPECT_EQ(sano.salida, "El disco dk esta sano\n");

  // The EXT3 superblock's bloques_libres (offset 38, 9 bytes) of the partition at 132:
  // three blocks are in use (root, a, f), so it reads 1453; make it 1454.
  sobrescribir_dk(hecho, 132 + 38, "1454");
  // Runs with the same options as the first check, so it reads the same store, now with the
  // altered counter. The four digits of 1454 cover exactly the four of 1453 and leave the rest of
  // the field alone.
  Ejecucion roto = ejecutar("", o);
  EXPECT_EQ(roto.estado, 1);
  EXPECT_EQ(roto.salida,
            "EXT3: superbloque: bloques_libres es '1454' y deberia ser '1453'\n"
            "Se encontro 1 problema en el disco dk\n");
}

TEST(LineaDeOrdenes, AyudaMuestraElUsoYLasOpciones) {
  Ejecucion ayuda = con_argumentos({"--help"});
  EXPECT_EQ(ayuda.estado, 0);
  // rfind with position 0 can match only at the start, so this asks that the help begin with the
  // usage line.
  EXPECT_EQ(ayuda.salida.rfind(kUso, 0), 0u) << ayuda.salida;
  for (const char* opcion :
       {"--verificar NOMBRE", "--reparar NOMBRE", "--help, --ayuda", "--version"}) {
    EXPECT_NE(ayuda.salida.find(opcion), std::string::npos) << opcion;
  }
  EXPECT_EQ(ayuda.errores, "");
  EXPECT_FALSE(fs::exists(ayuda.directorio / "sistema"));
  Ejecucion ayuda_es = con_argumentos({"--ayuda"});
  EXPECT_EQ(ayuda_es.estado, 0);
  EXPECT_EQ(ayuda_es.salida, ayuda.salida);
}

TEST(LineaDeOrdenes, VersionMuestraElNombreYLaVersion) {
  Ejecucion r = con_argumentos({"--version"});
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, "tovarn 1.0.0\n");
}

TEST(LineaDeOrdenes, UnaOpcionDesconocidaOIncompletaMuestraElUsoEnErrores) {
  struct Caso {
    std::vector<std::string> argumentos;
    const char* error;
  } casos[] = {
      {{"--bogus"}, "tovarn: opcion desconocida: --bogus\n"},
      {{"dk"}, "tovarn: opcion desconocida: dk\n"},
      {{"--verificar"}, "tovarn: falta el NOMBRE del disco para --verificar\n"},
      {{"--verificar", "dk", "dm"}, "tovarn: argumento de mas: dm\n"},
      {{"--reparar"}, "tovarn: falta el NOMBRE del disco para --reparar\n"},
      {{"--reparar", "dk", "dm"}, "tovarn: argumento de mas: dm\n"},
      {{"--version", "x"}, "tovarn: argumento de mas: x\n"},
  };
  for (const Caso& c : casos) {
    // Input is supplied, yet standard output must stay empty: a bad command line has to end the
    // run before the program prints anything there.
    Ejecucion r = con_argumentos(c.argumentos, "3\n");
    EXPECT_EQ(r.estado, 2) << c.error;
    EXPECT_EQ(r.salida, "") << c.error;
    // The specific error comes first and the usage line after it. The std::string conversion is
    // needed because two C strings cannot be joined with +.
    EXPECT_EQ(r.errores, std::string(c.error) + kUso);
  }
}

}  // namespace
}  // namespace tovarn::prueba
