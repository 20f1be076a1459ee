// tovarn --reparar: a sound disk left as it is, a damaged one repaired (and then sound to
// --verificar), and the refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disco/disco_abierto.h"
#include "e2e/almacen_propio.h"
#include "imagen/imagen_memoria.h"
#include "registros/disco.h"
#include "registros/ext3.h"
#include "registros/ext3_layout.h"
#include "reparacion/arbol.h"
#include "support/arbol_particiones.h"
#include "support/cambio_prueba.h"
#include "support/ejecucion.h"
#include "support/sin_escritura.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;

// Each test in a store of its own.
class Reparar : public AlmacenPropio {};

// The disk with a tree whose EXT3 inode of docs/a lost its first half.
Bytes con_inodo_roto(bool ext3_activa) {
  EntornoMemoria e;
  e.bytes(kRutaDisco) = disco_con_arbol(ext3_activa);
  long long offset = 0;
  {
    // The block closes the disk before the image bytes are copied out below. Inside it, docs/a is
    // looked up in the tree of whichever side holds EXT3, and its inode number becomes a byte
    // position in the whole image.
    DiscoAbierto d(e, kDisco);
    const Lado lado = ext3_activa ? Lado::kActiva : Lado::kEspejo;
    reparacion::ArbolParticion a = reparacion::leer_arbol(d, lado);
    const reparacion::Nodo* n = a.raiz.buscar({"docs", "a"});
    EXPECT_NE(n, nullptr);
    // A failed EXPECT_NE lets the function go on, and a fatal ASSERT is not possible in a function
    // that returns a value. Falling back to inode 1 avoids a null dereference when docs/a is not
    // found.
    offset = abrir_ext3(d.imagen(), d.particion(lado).inicio).inodo(n != nullptr ? n->numero : 1);
  }
  Bytes b = e.bytes(kRutaDisco);
  // Only EXT3 bytes are zeroed. FAT keeps its copy of docs/a, from which the repair can bring the
  // file back.
  std::fill_n(b.begin() + offset, Inodo::kTamano / 2, 0);
  return b;
}

TEST_F(Reparar, UnDiscoSanoTerminaConEstadoCeroSinCambiarLaImagen) {
  guardar("dk", disco_con_arbol(true));
  Ejecucion r = correr({"--reparar", "dk"});
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, "El disco dk esta sano: no se escribio nada\n");
  EXPECT_EQ(r.errores, "");
  // Compares with a newly built disk, so disco_con_arbol must give the same bytes on each call.
  EXPECT_EQ(leer("dk"), disco_con_arbol(true));
}

TEST_F(Reparar, UnDiscoDanadoQuedaReparadoYSanoParaVerificar) {
  // The damage is in EXT3 both times, first as the active side and then as the mirror. The
  // expected messages are the same, so the copy comes from FAT even when EXT3 is active.
  for (bool ext3_activa : {true, false}) {
    const Bytes danado = con_inodo_roto(ext3_activa);
    guardar("dk", danado);
    // Shows that the damage is detected before the repair, so that the sound result afterwards
    // means something.
    ASSERT_EQ(correr({"--verificar", "dk"}).estado, 1);
    Ejecucion r = correr({"--reparar", "dk"});
    EXPECT_EQ(r.estado, 0) << r.salida;
    EXPECT_NE(r.salida.find("EXT3: se quito /docs/a (no se puede leer"), std::string::npos)
        << r.salida;
    EXPECT_NE(r.salida.find("EXT3: se copio el archivo /docs/a desde FAT\n"), std::string::npos)
        << r.salida;
    EXPECT_NE(r.salida.find("Reparado el disco dk: "), std::string::npos) << r.salida;
    EXPECT_EQ(r.salida.back(), '\n');
    Ejecucion v = correr({"--verificar", "dk"});
    EXPECT_EQ(v.estado, 0) << v.salida;
    EXPECT_EQ(v.salida, "El disco dk esta sano\n");
    const Bytes img = leer("dk");
    EXPECT_EQ(arbol_ext3(img), arbol_ext3(disco_con_arbol(ext3_activa)));
    EXPECT_EQ(arbol_fat(img), arbol_ext3(disco_con_arbol(ext3_activa)));
    EXPECT_EQ(registros(bitacora_ext3(img)), registros(bitacora_ext3(danado)))
        << "a repair adds no journal record";
    // A second repair must find nothing left to do.
    Ejecucion otra = correr({"--reparar", "dk"});
    EXPECT_EQ(otra.salida, "El disco dk esta sano: no se escribio nada\n");
  }
}

TEST_F(Reparar, LoQueNoSePuedeDejarSanoTerminaConEstadoUnoSinEscribir) {
  // The broken inode alone can be repaired, as the test above shows. Adding a fault that cannot be
  // mended checks that the repair is all or nothing: the inode must stay broken too.
  Bytes danado = con_inodo_roto(true);
  // The header names its boot record elsewhere: nothing the repair mends.
  Disco d;
  std::copy_n(danado.begin(), Disco::kTamano, d.bytes.begin());
  d.poner(Disco::inicio_mbr, "80");
  std::copy(d.bytes.begin(), d.bytes.end(), danado.begin());
  guardar("dk", danado);
  Ejecucion r = correr({"--reparar", "dk"});
  EXPECT_EQ(r.estado, 1);
  EXPECT_NE(r.salida.find("Sin reparar: Cabecera: inicio_mbr es '80' y deberia ser '79'\n"),
            std::string::npos)
      << r.salida;
  EXPECT_NE(r.salida.find("No se pudo reparar el disco dk (5 problemas encontrados): no se "
                          "escribio nada\n"),
            std::string::npos)
      << r.salida;
  EXPECT_EQ(leer("dk"), danado);
}

TEST_F(Reparar, LoQueNoSePuedeRepararTerminaConEstadoDos) {
  guardar("dk", con_inodo_roto(true));
  fs::create_directory(dir_ / "sistema" / "carpeta");
  guardar("corto", Bytes(1000, 0));
  // The link leads to a damaged disk that could be repaired, so following it would change the
  // bytes of dk, which are compared after the loop.
  fs::create_symlink("dk", dir_ / "sistema" / "enlace");
  struct Caso {
    const char* nombre;
    const char* salida;
  } casos[] = {
      {"nada", "Error: el disco nada no existe\n"},
      {"carpeta",
       "Error: el disco carpeta no es valido o esta dañado (no es un archivo regular)\n"},
      {"enlace", "Error: el disco enlace no es valido o esta dañado (no es un archivo regular)\n"},
      {"corto", nullptr},
  };
  const Bytes antes = leer("dk");
  for (const Caso& c : casos) {
    Ejecucion r = correr({"--reparar", c.nombre});
    EXPECT_EQ(r.estado, 2) << c.nombre << ": " << r.salida;
    if (c.salida != nullptr) {
      EXPECT_EQ(r.salida, c.salida);
    } else {
      EXPECT_EQ(r.salida.rfind("Error: el disco corto no es valido o esta dañado (", 0), 0u)
          << r.salida;
    }
  }
  EXPECT_EQ(leer("dk"), antes) << "nothing is written through the link";
  EXPECT_TRUE(fs::is_symlink(dir_ / "sistema" / "enlace"));
}

TEST_F(Reparar, UnDiscoEnUsoPorOtroProcesoNoSeToca) {
  const Bytes danado = con_inodo_roto(true);
  guardar("dk", danado);
  // The lock belongs to this open file description, so it conflicts with a separate open of the
  // same image. O_CLOEXEC keeps the descriptor from passing to an executed program, and LOCK_NB
  // makes the test fail at once instead of waiting.
  int fd = ::open((dir_ / "sistema" / "dk").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  Ejecucion r = correr({"--reparar", "dk"});
  EXPECT_EQ(r.estado, 2);
  EXPECT_EQ(r.salida, "Error: el disco dk esta en uso por otro proceso\n");
  EXPECT_EQ(leer("dk"), danado);
  ::close(fd);
  // With the descriptor closed, the same command succeeds, so the lock was the reason for the
  // refusal.
  EXPECT_EQ(correr({"--reparar", "dk"}).estado, 0);
}

TEST_F(Reparar, UnaImagenDeSoloLecturaNoSeRepara) {
  const Bytes danado = con_inodo_roto(true);
  guardar("dk", danado);
  std::string impedimentos;
  bool probada = false;
  for (FormaSinEscritura forma : {FormaSinEscritura::kPermisos, FormaSinEscritura::kInmutable}) {
    // Lives for one iteration, so it is destroyed before the next form is tried and before the
    // image is read back. A form that cannot be set up here gives its reason in impedimento and is
    // passed over.
    SinEscritura sin_escritura(dir_ / "sistema" / "dk", forma);
    if (!sin_escritura.impedimento().empty()) {
      impedimentos += sin_escritura.impedimento() + "; ";
      continue;
    }
    probada = true;
    Ejecucion r = correr({"--reparar", "dk"});
    EXPECT_EQ(r.estado, 2);
    EXPECT_EQ(r.salida, "Error: el disco dk no se puede escribir\n");
  }
  EXPECT_EQ(leer("dk"), danado);
  // Skips only when neither form could be set up; one that ran is enough for the test to count.
  if (!probada) GTEST_SKIP() << impedimentos;
}

}  // namespace
}  // namespace tovarn::prueba
