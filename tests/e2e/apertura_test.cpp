// Opening and creating disk images through the real program: entries of the store that
// are symbolic links, images that cannot be written and images with holes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registros/disco.h"
#include "support/ejecucion.h"
#include "support/sin_escritura.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Choosing the first disk of the list, then what the disk menu would take as swapping
// the partitions and leaving, then "Regresar" and leaving the program. A disk that is
// refused leaves the rest to the list: "5" and "9" are wrong numbers there.
constexpr const char* kElegirElPrimero = "2\n1\n5\n9\n2\n3\n";
constexpr const char* kVuelveALaLista = "\n\n**********************\nLISTA DE DISCOS\n";

Ejecucion en(const fs::path& directorio, const std::string& entrada,
             std::vector<std::string> argumentos = {}) {
  OpcionesEjecucion o;
  o.directorio = directorio;
  o.argumentos = std::move(argumentos);
  return ejecutar(entrada, o);
}

std::vector<unsigned char> bytes_de(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)),
                                    std::istreambuf_iterator<char>());
}

// What a link in the store names: a sound disk image, a file of another kind, nothing.
enum class Victima { kDisco, kArchivo, kNada };

struct CasoEnlace {
  const char* nombre;
  Victima victima;
  const char* entrada;
  std::vector<std::string> argumentos;
  int estado;
  const char* esperado;  // part of the output
};

void PrintTo(const CasoEnlace& c, std::ostream* os) {
  *os << c.nombre;
}

class EnlaceEnElAlmacen : public ::testing::TestWithParam<CasoEnlace> {};

// sistema/pw is a link to a file outside both folders; whatever is done to pw, the link
// and the file it names stay exactly as they were.
TEST_P(EnlaceEnElAlmacen, NoSeAbreNiSeCreaNiSeEscribeAtravesDeEl) {
  const CasoEnlace& c = GetParam();
  Ejecucion r = ejecutar("1\npw\n4\n3\n");
  fs::path enlace = r.directorio / "sistema" / "pw";
  fs::path victima = r.directorio / "victima";
  fs::rename(enlace, victima);
  if (c.victima == Victima::kArchivo) {
    fs::remove(victima);
    std::ofstream(victima) << "datos de otro programa\n";
  } else if (c.victima == Victima::kNada) {
    fs::remove(victima);
  }
  fs::create_symlink(victima, enlace);
  std::vector<unsigned char> antes = bytes_de(victima);

  Ejecucion s = en(r.directorio, c.entrada, c.argumentos);
  EXPECT_EQ(s.estado, c.estado);
  EXPECT_THAT(s.salida, HasSubstr(c.esperado));
  EXPECT_THAT(s.salida, Not(HasSubstr("Opciones de disco:")));
  ASSERT_TRUE(fs::is_symlink(enlace));
  EXPECT_EQ(fs::read_symlink(enlace), victima);
  if (c.victima == Victima::kNada) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(victima)));
  } else {
    EXPECT_EQ(bytes_de(victima), antes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnlaceEnElAlmacen,
    ::testing::Values(
        CasoEnlace{"ElegirloEnLaLista",
                   Victima::kDisco,
                   kElegirElPrimero,
                   {},
                   0,
                   "2. Regresar\nError: el disco pw no es valido o esta dañado\n"
                   "\n**********************\nLISTA DE DISCOS\n"},
        CasoEnlace{"ReemplazarloPorUnDisco",
                   Victima::kArchivo,
                   "1\npw\n1\n4\n3\n",
                   {},
                   0,
                   "2. No\ntamaño en MB (max 7 numeros, multiplo de 4):\nCreando disco...\n"
                   "Error: no se pudo crear el disco pw\n\n:::"},
        CasoEnlace{"ReemplazarUnEnlaceRoto",
                   Victima::kNada,
                   "1\npw\n1\n4\n3\n",
                   {},
                   0,
                   "Creando disco...\nError: no se pudo crear el disco pw\n\n:::"},
        CasoEnlace{"Verificarlo",
                   Victima::kDisco,
                   "",
                   {"--verificar", "pw"},
                   2,
                   "Error: el disco pw no es valido o esta dañado (no es un archivo regular)\n"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(AlmacenEnlazado, ElAlmacenMismoPuedeSerUnEnlace) {
  Ejecucion r = ejecutar("3\n");
  fs::remove_all(r.directorio / "sistema");
  fs::create_directory(r.directorio / "discos");
  fs::create_directory_symlink("discos", r.directorio / "sistema");
  // Create dk of 4 MB, replace it by one of 8, open it and leave.
  Ejecucion s = en(r.directorio, "1\ndk\n4\n1\ndk\n1\n8\n2\n1\n9\n2\n3\n");
  EXPECT_EQ(s.estado, 0);
  EXPECT_THAT(s.salida, HasSubstr("Ya existe un disco con ese nombre. Desea reemplazarlo?\n"));
  EXPECT_THAT(s.salida, HasSubstr("DISCO: dk \n**********************\ntamaño: 8 MB \n"));
  EXPECT_TRUE(fs::is_symlink(r.directorio / "sistema"));
  EXPECT_EQ(fs::file_size(r.directorio / "discos" / "dk"), 8u << 20);
}

// The replaced disk is held (flock) while it is made anew, so it must stay the file held.
TEST(ReemplazarDisco, ElDiscoSeVaciaEnElMismoArchivo) {
  Ejecucion r = ejecutar("1\ndk\n8\n2\n1\n2\n1\n2\n9\n2\n3\n");
  fs::path ruta = r.directorio / "sistema" / "dk";
  struct stat antes {};
  ASSERT_EQ(::lstat(ruta.c_str(), &antes), 0);
  Ejecucion s = en(r.directorio, "1\ndk\n1\n4\n3\n");
  EXPECT_THAT(s.salida, HasSubstr("Disco dk creado exitosamente\n"));
  struct stat despues {};
  ASSERT_EQ(::lstat(ruta.c_str(), &despues), 0);
  EXPECT_EQ(despues.st_ino, antes.st_ino);
  std::vector<unsigned char> img = r.imagen("dk");
  ASSERT_EQ(img.size(), 4u << 20);
  Disco esperado;
  esperado.poner(Disco::nombre, "dk");
  esperado.poner(Disco::tamano, "4");
  esperado.poner(Disco::particiones, "0");
  esperado.poner(Disco::inicio_mbr, "79");
  EXPECT_EQ(registro_en<Disco>(img, 0), esperado);
  EXPECT_TRUE(
      std::all_of(img.begin() + Disco::kTamano, img.end(), [](unsigned char b) { return b == 0; }));
}

class DiscoSinEscritura : public ::testing::TestWithParam<FormaSinEscritura> {};

TEST_P(DiscoSinEscritura, NoSeAbreSeMuestraLaListaYVerificarLoLee) {
  Ejecucion r = ejecutar("1\ndk\n4\n3\n");
  fs::path ruta = r.directorio / "sistema" / "dk";
  SinEscritura sin_escritura(ruta, GetParam());
  if (!sin_escritura.impedimento().empty()) GTEST_SKIP() << sin_escritura.impedimento();
  std::vector<unsigned char> antes = bytes_de(ruta);

  Ejecucion s = en(r.directorio, kElegirElPrimero);
  EXPECT_EQ(s.estado, 0);
  EXPECT_THAT(s.salida,
              HasSubstr(std::string("2. Regresar\nError: el disco dk no se puede escribir") +
                        kVuelveALaLista));
  EXPECT_THAT(s.salida, Not(HasSubstr("Opciones de disco:")));
  EXPECT_EQ(bytes_de(ruta), antes);

  Ejecucion v = en(r.directorio, "", {"--verificar", "dk"});
  EXPECT_EQ(v.estado, 0);
  EXPECT_EQ(v.salida, "El disco dk esta sano\n");
}

INSTANTIATE_TEST_SUITE_P(Formas, DiscoSinEscritura,
                         ::testing::Values(FormaSinEscritura::kPermisos,
                                           FormaSinEscritura::kInmutable),
                         [](const auto& info) {
                           return info.param == FormaSinEscritura::kPermisos ? "Modo444"
                                                                             : "Inmutable";
                         });

bool con_huecos(const fs::path& ruta) {
  struct stat st {};
  return ::stat(ruta.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_blocks) * 512 <
                                               static_cast<unsigned long long>(st.st_size);
}

// A sparse copy of a disk: its header, and holes for every zero after it.
TEST(DiscoConHuecos, ElMenuDeDiscoLeReservaSusBloquesYVerificarNo) {
  Ejecucion r = ejecutar("1\ndk\n4\n3\n");
  fs::path ruta = r.directorio / "sistema" / "dk";
  std::vector<unsigned char> antes = bytes_de(ruta);
  fs::remove(ruta);
  {
    std::ofstream f(ruta, std::ios::binary);
    f.write(reinterpret_cast<const char*>(antes.data()), Disco::kTamano);
  }
  fs::resize_file(ruta, antes.size());
  if (!con_huecos(ruta)) GTEST_SKIP() << "this file system keeps no holes in a file";

  Ejecucion v = en(r.directorio, "", {"--verificar", "dk"});
  EXPECT_EQ(v.estado, 0);
  EXPECT_TRUE(con_huecos(ruta)) << "a read-only command reserved the image's space";

  Ejecucion s = en(r.directorio, "2\n1\n9\n2\n3\n");
  EXPECT_THAT(s.salida, HasSubstr("Opciones de disco:"));
  EXPECT_FALSE(con_huecos(ruta));
  EXPECT_EQ(bytes_de(ruta), antes);
}

}  // namespace
}  // namespace tovarn::prueba
