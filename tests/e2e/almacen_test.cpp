// The disk store and the disk menu through the real program: image bytes, the list,
// images that are not sound, disks in use elsewhere and the end of input.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "disco/mbr.h"
#include "registros/disco.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Choice 3 of the main menu ends the program, so a script that finishes there exits by choice and
// not by running out of input.
constexpr const char* kSalir = "3\n";

// Runs the program again in the directory of an earlier run.
Ejecucion otra_vez(const Ejecucion& antes, const std::string& entrada) {
  // A new process starts in the same directory, so it finds the sistema/ that the earlier run
  // left, with whatever the test changed in between.
  OpcionesEjecucion o;
  o.directorio = antes.directorio;
  return ejecutar(entrada, o);
}

bool todo_cero(const std::vector<unsigned char>& b, std::size_t desde) {
  return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(desde), b.end(),
                     [](unsigned char x) { return x == 0; });
}

TEST(CrearDisco, UnDiscoDe4MbEsSuCabeceraYCeros) {
  // The script picks 1 (create), names the disk dk and gives 4 MB, which must yield 4 << 20 =
  // 4194304 bytes.
  Ejecucion r = ejecutar(std::string("1\ndk\n4\n") + kSalir);
  ASSERT_EQ(r.estado, 0);
  std::vector<unsigned char> img = r.imagen("dk");
  ASSERT_EQ(img.size(), 4u << 20);
  Disco esperado;
  esperado.poner(Disco::nombre, "dk");
  esperado.poner(Disco::tamano, "4");
  esperado.poner(Disco::particiones, "0");
  esperado.poner(Disco::inicio_mbr, "79");
  EXPECT_EQ(registro_en<Disco>(img, 0), esperado);  // the fields' tails are zero
  EXPECT_TRUE(todo_cero(img, Disco::kTamano));
}

TEST(CrearDisco, ReemplazarUnDiscoLoHaceDeNuevoConSuTamano) {
  // The first creation makes 8 MB. The second names dk again, answers 1 (Si) to the replacement
  // question and gives 4, so the file must shrink and its header must say 4.
  Ejecucion r = ejecutar("1\ndk\n8\n1\ndk\n1\n4\n3\n");
  std::vector<unsigned char> img = r.imagen("dk");
  ASSERT_EQ(img.size(), 4u << 20);
  EXPECT_EQ(registro_en<Disco>(img, 0).texto(Disco::tamano), "4");
}

TEST(CrearDisco, UnaEntradaQueNoEsArchivoNoSePuedeReemplazar) {
  Ejecucion r = ejecutar(kSalir);
  // A directory takes the name x, so creating x reaches the replacement question. Answering 1 and
  // then 4 gets as far as the creation, which fails and must leave the directory standing.
  fs::create_directory(r.directorio / "sistema" / "x");
  Ejecucion s = otra_vez(r, "1\nx\n1\n4\n3\n");
  EXPECT_THAT(s.salida, HasSubstr("2. No\ntamaño en MB (max 7 numeros, multiplo de 4):\n"
                                  "Creando disco...\nError: no se pudo crear el disco x\n"));
  EXPECT_TRUE(fs::is_directory(r.directorio / "sistema" / "x"));
}

TEST(CrearDisco, ElFinDeLaEntradaNoDejaImagen) {
  // Input stops where the size is expected. The program must still exit with 0, and no half-made
  // dk may remain.
  Ejecucion r = ejecutar("1\ndk\n");
  EXPECT_EQ(r.estado, 0);
  EXPECT_FALSE(fs::exists(r.directorio / "sistema" / "dk"));
}

TEST(ListarDiscos, DosDiscosSeNumeranYElElegidoEsElListado) {
  // Disks a (4 MB) and b (8 MB) are created, then 2 opens the list and 2 picks its second entry.
  // After that 9 unmounts, 3 is Regresar with two disks listed, and the last 3 exits.
  Ejecucion r = ejecutar("1\na\n4\n1\nb\n8\n2\n2\n9\n3\n3\n");
  ASSERT_EQ(r.estado, 0);
  // Directory order is the platform's: the list is either order, and choice 2 opens
  // whichever name it showed second.
  const std::string lista = "Seleccione el disco duro a montar:\n";
  auto p = r.salida.find(lista);
  ASSERT_NE(p, std::string::npos);
  // The list is 22 characters long: two entries of 5, such as "1. a\n", and 12 for "3.
  // Regresar\n".
  std::string listado = r.salida.substr(p + lista.size(), 22);
  ASSERT_THAT(listado, ::testing::AnyOf("1. a\n2. b\n3. Regresar\n", "1. b\n2. a\n3. Regresar\n"));
  // Index 8 is the second name: 5 characters of the first line plus the 3 of "2. ".
  std::string segundo = listado.substr(8, 1);
  EXPECT_THAT(r.salida, HasSubstr("3. Regresar\n\n**********************\nDISCO: " + segundo +
                                  " \n**********************\ntamaño: " +
                                  (segundo == "a" ? "4" : "8") + " MB \n"));
  EXPECT_THAT(r.salida, HasSubstr("Desmontando disco...\n\n**********************\nLISTA DE"));
}

TEST(MenuDisco, DesactivarEnUnDiscoEnBlancoDejaLosIniciosVaciosYExt3) {
  // After creating dk, 2 and 1 open it, 5 runs the option under test and 9 leaves the disk menu.
  // With one disk listed, 2 is Regresar.
  Ejecucion r = ejecutar("1\ndk\n4\n2\n1\n5\n9\n2\n3\n");
  std::vector<unsigned char> img = r.imagen("dk");
  Mbr esperado;
  esperado.poner(Mbr::sistema_archivos, "EXT3");
  // Comparing whole records also checks the fields not set in esperado, so a start offset written
  // by mistake would fail here.
  EXPECT_EQ(registro_en<Mbr>(img, kOffsetMbr), esperado);
  EXPECT_EQ(registro_en<Disco>(img, 0).texto(Disco::particiones), "0");
  EXPECT_TRUE(todo_cero(img, kOffsetMbr + Mbr::kTamano));
}

TEST(MenuDisco, ElFinDeLaEntradaNoEscribeNadaMas) {
  // The swap is written; the formatting is abandoned at its question.
  Ejecucion r = ejecutar("1\ndk\n4\n2\n1\n5\n4\n");
  // Input ends right after option 4 is chosen. The exit must still be normal, and the EXT3 that
  // option 5 wrote must survive.
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(registro_en<Mbr>(r.imagen("dk"), kOffsetMbr).texto(Mbr::sistema_archivos), "EXT3");
}

// Images that the disk menu must refuse, each made from a sound disk dk.
struct CasoInvalido {
  const char* nombre;
  const char* disco;  // the name listed and opened
  // A plain function pointer is enough because the lambdas below capture nothing. Each receives
  // the sistema/ directory and alters it in place.
  void (*estropear)(const fs::path& sistema);
};

class ImagenInvalida : public ::testing::TestWithParam<CasoInvalido> {};

TEST_P(ImagenInvalida, SeInformaYSeMuestraLaListaOtraVez) {
  const CasoInvalido& c = GetParam();
  Ejecucion r = ejecutar("1\ndk\n4\n3\n");
  fs::path sistema = r.directorio / "sistema";
  c.estropear(sistema);
  // In the Carpeta case dk is now a directory with no bytes to read, so the before and after
  // comparison applies to regular files only.
  const bool archivo = fs::is_regular_file(sistema / c.disco);
  std::vector<unsigned char> antes = archivo ? r.imagen(c.disco) : std::vector<unsigned char>{};
  // Open the entry of that name whichever number it has: try every number up to 3.
  Ejecucion s = otra_vez(r, "2\n1\n2\n2\n2\n3\n3\n");
  // If that entry is the only one, 1 gives the error and the list again, 2 is Regresar, the next 2
  // and 2 open and leave the list, and 3 exits with one 3 unread.
  EXPECT_EQ(s.estado, 0);
  EXPECT_THAT(s.salida, HasSubstr(std::string("Error: el disco ") + c.disco +
                                  " no es valido o esta dañado\n\n**********************\n"
                                  "LISTA DE DISCOS\n"));
  EXPECT_THAT(s.salida, Not(HasSubstr("Opciones de disco:")));
  if (archivo) {
    EXPECT_EQ(r.imagen(c.disco), antes);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, ImagenInvalida,
                         ::testing::Values(CasoInvalido{"Truncada", "dk",
                                                        [](const fs::path& s) {
                                                          // One byte short of 4 MB, 4194303, with the header
                                                          // left intact, so only the size is wrong.
                                                          fs::resize_file(s / "dk", (4 << 20) - 1);
                                                        }},
                                           CasoInvalido{"ArchivoAjeno", "dk",
                                                        [](const fs::path& s) {
                                                          fs::remove(s / "dk");
                                                          std::ofstream(s / "dk") << "notas";
                                                        }},
                                           CasoInvalido{"Carpeta", "dk",
                                                        [](const fs::path& s) {
                                                          fs::remove(s / "dk");
                                                          fs::create_directory(s / "dk");
                                                        }},
                                           CasoInvalido{"CopiaConOtroNombre", "dm",
                                                        [](const fs::path& s) {
                                                          // The bytes are untouched, so the header still names
                                                          // dk while the file is called dm; that mismatch
                                                          // alone must be refused.
                                                          fs::rename(s / "dk", s / "dm");
                                                        }}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Holds sistema/NOMBRE the way another program's disk menu does.
class CerrojoAjeno {
 public:
  // flock grants an exclusive lock on a read-only descriptor too. LOCK_NB makes a lock held
  // elsewhere fail the expectation instead of hanging the test.
  explicit CerrojoAjeno(const fs::path& ruta) : fd_(::open(ruta.c_str(), O_RDONLY)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  // The lock belongs to the open file description, so closing its last descriptor releases it.
  ~CerrojoAjeno() { ::close(fd_); }
  // A copy would close the same descriptor twice and could release the lock early.
  CerrojoAjeno(const CerrojoAjeno&) = delete;
  CerrojoAjeno& operator=(const CerrojoAjeno&) = delete;

 private:
  int fd_;
};

TEST(DiscoEnUso, NoSeAbreYSeMuestraLaListaOtraVez) {
  Ejecucion r = ejecutar("1\ndk\n4\n3\n");
  CerrojoAjeno cerrojo(r.directorio / "sistema" / "dk");
  // Choice 1 is refused and the list returns, where 2 is Regresar, and then 3 exits.
  Ejecucion s = otra_vez(r, "2\n1\n2\n3\n");
  EXPECT_THAT(s.salida, HasSubstr("2. Regresar\nError: el disco dk esta en uso por otro proceso\n"
                                  "\n**********************\nLISTA DE DISCOS\n"));
  EXPECT_THAT(s.salida, Not(HasSubstr("Opciones de disco:")));
}

TEST(DiscoEnUso, NoSeReemplazaYSeVuelveAlMenuPrincipal) {
  // Option 5 writes a boot record first, so the later comparison covers more than a header
  // followed by zeros.
  Ejecucion r = ejecutar("1\ndk\n4\n2\n1\n5\n9\n2\n3\n");
  std::vector<unsigned char> antes = r.imagen("dk");
  CerrojoAjeno cerrojo(r.directorio / "sistema" / "dk");
  // The refusal comes right after answering 1 (Si), before any size is asked, so the next 3 is
  // already read by the main menu.
  Ejecucion s = otra_vez(r, "1\ndk\n1\n3\n");
  EXPECT_THAT(s.salida, HasSubstr("1. Si\n2. No\nError: el disco dk esta en uso por otro proceso\n"
                                  "\n::::::::::::::::::::::::::::::::: \nTovarn 51493 OS \n"));
  EXPECT_EQ(r.imagen("dk"), antes);
}

TEST(DiscoEnUso, ElMenuDeDiscoRetieneElDiscoMientrasCorre) {
  Ejecucion r = ejecutar("1\ndk\n4\n3\n");
  fs::path ruta = r.directorio / "sistema" / "dk";
  // A FIFO as input keeps the first program inside the disk menu until we close it.
  fs::path fifo = r.directorio / "entrada";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Opening a FIFO for reading waits for a writer, and the parent's open for writing waits for
    // this reader, so the two opens must happen in different processes.
    int in = ::open(fifo.c_str(), O_RDONLY);
    int nulo = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(nulo, 1);
    // The program looks for sistema/ relative to its working directory. _exit ends a failed child
    // without running the test process's exit handlers.
    if (::chdir(r.directorio.c_str()) != 0) ::_exit(126);
    ::execl(TOVARN_BINARY, TOVARN_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int escritor = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(escritor, 0);
  // These 4 bytes open the list and pick dk. With escritor still open the program sees no end of
  // input and waits inside the disk menu.
  ASSERT_EQ(::write(escritor, "2\n1\n", 4), 4);
  // Wait until the disk menu holds the disk.
  bool tomado = false;
  // At most 500 tries with 10 ms pauses, about 5 seconds, so a program that never takes the disk
  // fails the test instead of hanging it.
  for (int i = 0; i < 500 && !tomado; ++i) {
    int fd = ::open(ruta.c_str(), O_RDONLY);
    // Each try opens the file anew, so its lock competes with the program's. Failing to get it
    // means the disk is taken; if it succeeds, the close below gives it back.
    tomado = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    if (!tomado) ::usleep(10000);
  }
  EXPECT_TRUE(tomado);
  Ejecucion s = otra_vez(r, "2\n1\n2\n3\n");
  EXPECT_THAT(s.salida, HasSubstr("Error: el disco dk esta en uso por otro proceso\n"));
  ::close(escritor);  // the first program's input ends: it leaves and releases the disk
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  // The wait has returned, so the first process is gone and its lock with it. Only then can the
  // last run be expected to reach the disk menu.
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  Ejecucion t = otra_vez(r, "2\n1\n9\n2\n3\n");
  EXPECT_THAT(t.salida, HasSubstr("Opciones de disco:"));
}

TEST(Inicializacion, UnAlmacenQueNoSePuedeCrearTerminaConEstado1) {
  Ejecucion r = ejecutar(kSalir);
  // The first run supplies a working directory. A regular file then takes the place of sistema/,
  // so the directory can be neither found nor created.
  fs::remove_all(r.directorio / "sistema");
  std::ofstream(r.directorio / "sistema") << "no es un directorio";
  Ejecucion s = otra_vez(r, kSalir);
  EXPECT_EQ(s.estado, 1);
  // The whole output is compared, so showing any menu before giving up would fail too.
  EXPECT_EQ(s.salida, "nonononono\nNo se pudo crear el directorio sistema/\n");
}

}  // namespace
}  // namespace tovarn::prueba
