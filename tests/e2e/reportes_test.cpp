// The reports menu through the program: files written, names, and the output after them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/ejecucion.h"
#include "support/temporal.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;

// Creates disk dk of 4 MB partitioned in the order `orden` (1 EXT3 - FAT, 2 FAT - EXT3)
// without protection, then types `menu` in its disk menu and leaves.
std::string particionado(const std::string& orden, const std::string& menu) {
  return "1\ndk\n4\n2\n1\n2\n" + orden + "\n2\n" + menu + "9\n2\n3\n";
}

bool contiene(const std::string& s, const std::string& parte) {
  return s.find(parte) != std::string::npos;
}

std::vector<std::string> ordenados(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(ReportesEnElPrograma, LosReportesExt3LleganASusArchivosYLaSalidaSigue) {
  Ejecucion r = ejecutar(particionado("1", "6\n1\n\n2\n\n3\n\n4\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_EQ(ordenados(r.reportes()),
            (std::vector<std::string>{"EXT3dk_bitacora_05_03_13-14_07.txt",
                                      "EXT3dk_bloques_05_03_13-14_07.txt",
                                      "EXT3dk_inodos_05_03_13-14_07.txt"}));
  std::string inodos = r.leer_archivo("reporte/EXT3dk_inodos_05_03_13-14_07.txt");
  EXPECT_TRUE(inodos.starts_with("Reporte de inodos:\n\n1,0,0,")) << inodos.substr(0, 40);
  EXPECT_EQ(std::count(inodos.begin(), inodos.end(), ','), 1456 - 29);
  EXPECT_EQ(r.leer_archivo("reporte/EXT3dk_bitacora_05_03_13-14_07.txt"),
            "Reporte de bitacora:\n\n\n");
  // What follows a report still reaches standard output (here a pipe): the frame, the
  // reports menu shown again, and the disk menu and shutdown after it.
  std::string marco =
      "Reporte creado en:\n-------------\nreporte/EXT3dk_inodos_05_03_13-14_07.txt\n"
      "-------------\nPresione una tecla para continuar...\n"
      "\n**********************\nREPORTES\n**********************\n";
  EXPECT_TRUE(contiene(r.salida, marco)) << r.salida;
  EXPECT_TRUE(contiene(r.salida, "Desmontando disco...\n"));
  EXPECT_TRUE(contiene(r.salida, "Apagando el sistema... \n"));
}

TEST(ReportesEnElPrograma, RegresarNoEscribeNingunReporte) {
  struct Caso {
    const char* orden;
    const char* menu;
  } casos[] = {{"1", "6\n5\n4\n"}, {"2", "6\n3\n"}};
  for (const Caso& c : casos) {
    Ejecucion r = ejecutar(particionado(c.orden, c.menu));
    ASSERT_EQ(r.estado, 0) << r.salida;
    EXPECT_TRUE(r.reportes().empty()) << c.orden;
    EXPECT_TRUE(contiene(r.salida, "REPORTES")) << c.orden;
  }
}

TEST(ReportesEnElPrograma, ElReporteDeDatosFatDeUnaParticionNueva) {
  Ejecucion r = ejecutar(particionado("2", "6\n1\n\n3\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_TRUE(contiene(r.salida, "\nInicio de sistema de archivos FAT...\nIniciando...\n"));
  std::string datos = r.leer_archivo("reporte/FATdk_bloques_05_03_13-14_07.txt");
  ASSERT_TRUE(datos.starts_with("Reporte de bloques de datos:\n\n"));
  std::string valores = datos.substr(30);
  EXPECT_EQ(std::count(valores.begin(), valores.end(), '0'), 1425);
  EXPECT_EQ(std::count(valores.begin(), valores.end(), '\n'), 28);
}

TEST(ReportesEnElPrograma, LaBitacoraTrasCrearUnaCarpeta) {
  // Mount, "Crear directorio" (3) with name a, leave the root (now 14); then report.
  Ejecucion r = ejecutar(particionado("1", "1\n3\na\n14\n6\n3\n\n4\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  std::string bitacora = r.leer_archivo("reporte/EXT3dk_bitacora_05_03_13-14_07.txt");
  EXPECT_TRUE(bitacora.starts_with("Reporte de bitacora:\n\n\n--\nLog: 1\n")) << bitacora;
  EXPECT_TRUE(contiene(bitacora, "realizada: Crear carpeta\nOperacion realizada sobre carpeta\n"));
  EXPECT_TRUE(contiene(bitacora, "Path: dk://\nContenido: Carpeta creada: a\n"));
  EXPECT_TRUE(bitacora.ends_with("Fecha de transaccion: 05/03/13 14:07\n\n"));
  EXPECT_FALSE(contiene(bitacora, "Log: 2"));
}

TEST(ReportesEnElPrograma, DosReportesEnUnMinutoDejanUnArchivoConElSegundo) {
  // The journal report, a folder creation, then the journal report again.
  Ejecucion r = ejecutar(particionado("1", "6\n3\n\n4\n1\n3\na\n14\n6\n3\n\n4\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  const std::string ruta = "reporte/EXT3dk_bitacora_05_03_13-14_07.txt";
  EXPECT_EQ(r.reportes(), std::vector<std::string>{"EXT3dk_bitacora_05_03_13-14_07.txt"});
  EXPECT_TRUE(contiene(r.leer_archivo(ruta), "Contenido: Carpeta creada: a\n"));
  const std::string marco = "Reporte creado en:\n-------------\n" + ruta + "\n-------------\n";
  std::size_t primero = r.salida.find(marco);
  ASSERT_NE(primero, std::string::npos) << r.salida;
  EXPECT_NE(r.salida.find(marco, primero + 1), std::string::npos) << r.salida;
}

constexpr const char* kInodos = "EXT3dk_inodos_05_03_13-14_07.txt";
const std::string kGuionInodos = particionado("1", "6\n1\n\n4\n");
const std::string kMarcoInodos =
    "Reporte creado en:\n-------------\nreporte/EXT3dk_inodos_05_03_13-14_07.txt\n"
    "-------------\nPresione una tecla para continuar...\n";
const std::string kRechazoInodos =
    "Error: no se pudo crear el reporte reporte/EXT3dk_inodos_05_03_13-14_07.txt\n";

// What a run of kGuionInodos prints when its report is refused: the same as when it is
// written, with the refusal in place of the lines that announce it.
std::string salida_con_rechazo() {
  std::string s = ejecutar(kGuionInodos).salida;
  std::size_t donde = s.find(kMarcoInodos);
  if (donde == std::string::npos) return "<sin reporte: " + s + ">";
  return s.replace(donde, kMarcoInodos.size(), kRechazoInodos);
}

// A working directory of its own with "reporte/" made, for runs prepared beforehand.
class ReportesPreparados : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = prueba::directorio_temporal("tovarn-reportes-");
    fs::create_directory(dir_ / "reporte");
  }
  void TearDown() override {
    // A file system mounted in a child's namespace is gone with the child.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  OpcionesEjecucion opciones() const {
    OpcionesEjecucion o;
    o.directorio = dir_;
    return o;
  }
  std::string leer(const fs::path& relativo) const {
    std::ifstream f(dir_ / relativo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
};

TEST_F(ReportesPreparados, UnReporteCuyaRutaEsUnEnlaceSeRechazaYNoTocaLoQueNombra) {
  std::ofstream(dir_ / "victima", std::ios::binary) << "no tocar\n";
  fs::create_symlink("../victima", dir_ / "reporte" / kInodos);
  Ejecucion r = ejecutar(kGuionInodos, opciones());
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_EQ(r.salida, salida_con_rechazo());
  EXPECT_EQ(leer("victima"), "no tocar\n");
  EXPECT_EQ(fs::read_symlink(dir_ / "reporte" / kInodos), "../victima");
  EXPECT_EQ(r.reportes(), std::vector<std::string>{kInodos});
}

// What the child reports back through its exit status.
constexpr int kSinSistemaDeArchivos = 77;

// In a child process, mounts a file system of 64 KiB of its own (tmpfs) on `carpeta`
// and fills it with `antes` and then a filler file, then runs `cuerpo` there. It needs
// new user and mount namespaces, which an unprivileged process may make where the system
// allows it. Returns the child's exit status, or kSinSistemaDeArchivos with `motivo` set
// when the file system could not be made.
int en_sistema_lleno(const fs::path& carpeta, const fs::path& antes, const std::string& contenido,
                     const std::function<int()>& cuerpo, std::string& motivo) {
  int tubo[2];
  if (::pipe(tubo) != 0) {
    motivo = "pipe";
    return kSinSistemaDeArchivos;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tubo[0]);
    auto fallar = [&](const std::string& que) {
      std::string m = que + ": " + std::strerror(errno);
      (void)!::write(tubo[1], m.data(), m.size());
      ::_exit(kSinSistemaDeArchivos);
    };
    auto escribir = [](const char* ruta, const std::string& texto) {
      int fd = ::open(ruta, O_WRONLY);
      bool ok =
          fd >= 0 && ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
      if (fd >= 0) ::close(fd);
      return ok;
    };
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) fallar("unshare");
    if (!escribir("/proc/self/setgroups", "deny") ||
        !escribir("/proc/self/uid_map", "0 " + uid + " 1") ||
        !escribir("/proc/self/gid_map", "0 " + gid + " 1")) {
      fallar("uid_map");
    }
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (::mount("tovarn", carpeta.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
      fallar("mount tmpfs");
    }
    std::ofstream(antes, std::ios::binary) << contenido;
    int relleno = ::open((carpeta / "relleno").c_str(), O_WRONLY | O_CREAT, 0644);
    if (relleno < 0) fallar("relleno");
    const std::string pagina(4096, 'r');
    long long escrito = 0;
    while (::write(relleno, pagina.data(), pagina.size()) > 0) {
      escrito += static_cast<long long>(pagina.size());
      if (escrito > (1 << 20)) fallar("tmpfs sin limite");
    }
    if (errno != ENOSPC) fallar("relleno");
    ::close(relleno);
    ::_exit(cuerpo());
  }
  ::close(tubo[1]);
  char buf[256];
  ssize_t n = pid < 0 ? -1 : ::read(tubo[0], buf, sizeof buf);
  if (n > 0) motivo.assign(buf, static_cast<std::size_t>(n));
  ::close(tubo[0]);
  int st = 0;
  if (pid < 0 || ::waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return -1;
  return WEXITSTATUS(st);
}

TEST_F(ReportesPreparados, EnUnSistemaDeArchivosLlenoElReporteSeRechazaYElAnteriorQueda) {
  const std::string anterior = "Reporte de inodos:\n\n1,1\n";
  const std::string esperado = salida_con_rechazo();
  const fs::path reporte = dir_ / "reporte";
  // The child leaves, outside the full file system, what the run printed, what the
  // folder holds and the earlier report's bytes.
  auto cuerpo = [&] {
    Ejecucion r = ejecutar(kGuionInodos, opciones());
    std::ofstream(dir_ / "salida", std::ios::binary) << r.salida;
    std::vector<std::string> nombres = r.reportes();
    std::sort(nombres.begin(), nombres.end());
    std::ofstream listado(dir_ / "listado", std::ios::binary);
    for (const std::string& n : nombres) listado << n << '\n';
    std::ifstream f(reporte / kInodos, std::ios::binary);
    std::ofstream(dir_ / "anterior", std::ios::binary) << f.rdbuf();
    return r.estado;
  };
  std::string motivo;
  int estado = en_sistema_lleno(reporte, reporte / kInodos, anterior, cuerpo, motivo);
  if (estado == kSinSistemaDeArchivos) {
    GTEST_SKIP() << "no full file system can be made here without privileges (" << motivo << ")";
  }
  ASSERT_EQ(estado, 0) << motivo;
  EXPECT_EQ(leer("salida"), esperado);
  EXPECT_EQ(leer("listado"), std::string(kInodos) + "\nrelleno\n");
  EXPECT_EQ(leer("anterior"), anterior);
}

}  // namespace
}  // namespace tovarn::prueba
