// An image that another program shortens, empties or removes while the real program
// waits for a choice, in a navigator (the action that showed it has the image open) or
// in the disk menu (between two actions): the choice ends with the damage message and
// the run ends normally, never by a signal, and the image is not lengthened again.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "sesion.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The real program in `directorio`, its input and output on pipes, so that the test can
// wait for a prompt before it sends the next line.
class Dialogo {
 public:
  explicit Dialogo(const fs::path& directorio) {
    // A program that is gone makes a write to its input fail rather than end the test.
    ::signal(SIGPIPE, SIG_IGN);
    int entrada[2];
    int salida[2];
    if (::pipe(entrada) != 0 || ::pipe(salida) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(directorio.c_str()) != 0) ::_exit(126);
      ::dup2(entrada[0], 0);
      ::dup2(salida[1], 1);
      ::close(entrada[1]);
      ::close(salida[0]);
      ::signal(SIGPIPE, SIG_DFL);
      ::setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1);
      ::execl(TOVARN_BINARY, TOVARN_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(entrada[0]);
    ::close(salida[1]);
    entrada_ = entrada[1];
    salida_ = salida[0];
  }
  ~Dialogo() {
    cerrar_entrada();
    if (salida_ >= 0) ::close(salida_);
    if (pid_ > 0 && !terminado_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Dialogo(const Dialogo&) = delete;
  Dialogo& operator=(const Dialogo&) = delete;

  bool en_marcha() const { return pid_ > 0 && entrada_ >= 0 && salida_ >= 0; }

  void enviar(const std::string& texto) {
    for (std::size_t hecho = 0; hecho < texto.size();) {
      ssize_t r = ::write(entrada_, texto.data() + hecho, texto.size() - hecho);
      if (r <= 0) return;  // the program is gone; what it printed tells why
      hecho += static_cast<std::size_t>(r);
    }
  }

  // Reads the output until `texto` appears in what came after the last wait; false when
  // the output ends or the limit passes first.
  bool esperar(const std::string& texto, std::chrono::milliseconds limite = 30s) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (salida.find(texto, desde_) == std::string::npos) {
      if (!leer_hasta(fin)) return false;
    }
    desde_ = salida.find(texto, desde_) + texto.size();
    return true;
  }

  void cerrar_entrada() {
    if (entrada_ >= 0) ::close(entrada_);
    entrada_ = -1;
  }

  // Closes the input, reads the rest of the output and waits for the end. The exit
  // status, or -N when signal N ended the program (or -SIGKILL after the limit).
  int terminar(std::chrono::milliseconds limite = 30s) {
    cerrar_entrada();
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (leer_hasta(fin)) {
    }
    if (std::chrono::steady_clock::now() >= fin) ::kill(pid_, SIGKILL);
    int estado = 0;
    ::waitpid(pid_, &estado, 0);
    terminado_ = true;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -WTERMSIG(estado);
  }

  std::string salida;

 private:
  // One read of the output; false at its end, on an error or after `fin`.
  bool leer_hasta(std::chrono::steady_clock::time_point fin) {
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
        fin - std::chrono::steady_clock::now());
    if (resta.count() <= 0) return false;
    pollfd p{salida_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(resta.count())) <= 0) return false;
    char buf[4096];
    ssize_t k = ::read(salida_, buf, sizeof buf);
    if (k <= 0) return false;
    salida.append(buf, static_cast<std::size_t>(k));
    return true;
  }

  pid_t pid_ = -1;
  int entrada_ = -1;
  int salida_ = -1;
  std::size_t desde_ = 0;
  bool terminado_ = false;
};

// Where the program waits when the image changes.
enum class Espera { kNavegador, kMenuDisco };

// What another program does to sistema/dk meanwhile: shorten it to `largo` bytes, or
// remove it (largo < 0).
struct CasoCambio {
  const char* nombre;
  int orden;  // 1: EXT3 - FAT, 2: FAT - EXT3
  Espera espera;
  const char* eleccion;  // the next choice: create a folder x, or mount
  long long largo;
};

void PrintTo(const CasoCambio& c, std::ostream* os) {
  *os << c.nombre;
}

class ImagenCambiada : public ::testing::TestWithParam<CasoCambio> {};

TEST_P(ImagenCambiada, LaEleccionSiguienteTerminaConElMensajeDeDanoYElProgramaSaleBien) {
  const CasoCambio& c = GetParam();
  Ejecucion preparada =
      ejecutar(sesion::kAbrirDisco + sesion::particionar(c.orden) + sesion::kSalir);
  ASSERT_EQ(preparada.estado, 0) << preparada.salida;
  const fs::path imagen = preparada.directorio / "sistema" / "dk";
  ASSERT_EQ(fs::file_size(imagen), 4u << 20);

  Dialogo d(preparada.directorio);
  ASSERT_TRUE(d.en_marcha());
  if (c.espera == Espera::kNavegador) {
    d.enviar("2\n1\n1\n");  // the list, the disk, mount its active partition
    ASSERT_TRUE(d.esperar("\nSistema de archivos ")) << d.salida;
    ASSERT_TRUE(d.esperar(". Regresar \n")) << d.salida;  // the navigator waits for a choice
  } else {
    d.enviar("2\n1\n");  // the list, the disk
    ASSERT_TRUE(d.esperar("9. Desmontar disco duro\n")) << d.salida;
  }
  const std::size_t antes = d.salida.size();
  if (c.largo < 0) {
    fs::remove(imagen);
  } else {
    fs::resize_file(imagen, static_cast<std::uintmax_t>(c.largo));
  }
  d.enviar(c.eleccion);
  const int estado = d.terminar();

  EXPECT_EQ(estado, 0) << d.salida.substr(antes);
  const std::string despues = d.salida.substr(antes);
  EXPECT_NE(despues.find("Error: el disco esta dañado ("), std::string::npos) << despues;
  EXPECT_NE(despues.find("Apagando el sistema..."), std::string::npos) << despues;
  if (c.largo < 0) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(imagen)));
  } else {
    EXPECT_EQ(fs::file_size(imagen), static_cast<std::uintmax_t>(c.largo));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ImagenCambiada,
    ::testing::Values(CasoCambio{"Ext3Acortada", 1, Espera::kNavegador, "3\nx\n", 100000},
                      CasoCambio{"Ext3Vaciada", 1, Espera::kNavegador, "3\nx\n", 0},
                      CasoCambio{"Ext3Borrada", 1, Espera::kNavegador, "3\nx\n", -1},
                      CasoCambio{"FatAcortada", 2, Espera::kNavegador, "1\nx\n", 100000},
                      CasoCambio{"FatVaciada", 2, Espera::kNavegador, "1\nx\n", 0},
                      CasoCambio{"FatBorrada", 2, Espera::kNavegador, "1\nx\n", -1},
                      CasoCambio{"Ext3AcortadaEntreAcciones", 1, Espera::kMenuDisco, "1\n", 100000},
                      CasoCambio{"Ext3VaciadaEntreAcciones", 1, Espera::kMenuDisco, "1\n", 0},
                      CasoCambio{"Ext3BorradaEntreAcciones", 1, Espera::kMenuDisco, "1\n", -1},
                      CasoCambio{"FatAcortadaEntreAcciones", 2, Espera::kMenuDisco, "1\n", 100000}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tovarn::prueba
