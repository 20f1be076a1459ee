// Running build/tovarn as a child process with a scripted input and a timeout.
#include "support/ejecucion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>

#include "registros/registro.h"
#include "support/temporal.h"

namespace tovarn::prueba {

namespace fs = std::filesystem;

// Runs the program as a child process and collects what it did in an Ejecucion. ejecutar puts the
// scripted input in a file, forks, gathers both output streams through pipes until they close or
// the time limit passes, then reaps the child and decodes its status. The file readers go to the
// run directory on demand, so they must be called while the result that owns it is alive. The move
// constructor starts from the member defaults and leaves the transfer to the assignment.
Ejecucion::Ejecucion(Ejecucion&& o) noexcept {
  *this = std::move(o);
}

Ejecucion& Ejecucion::operator=(Ejecucion&& o) noexcept {
  if (this != &o) {
    estado = o.estado;
    agotado = o.agotado;
    senal = o.senal;
    salida = std::move(o.salida);
    errores = std::move(o.errores);
    directorio = std::move(o.directorio);
    propio_ = o.propio_;
    // Only one object may own the directory; otherwise destroying the moved-from one would delete
    // it under the new holder.
    o.propio_ = false;
  }
  return *this;
}

Ejecucion::~Ejecucion() {
  // A directory given by the caller is kept, and so is a fresh one when TOVARN_CONSERVAR is set,
  // even to an empty value.
  if (propio_ && !directorio.empty() && std::getenv("TOVARN_CONSERVAR") == nullptr) {
    std::error_code ec;
    fs::remove_all(directorio, ec);
  }
}

std::vector<unsigned char> Ejecucion::imagen(const std::string& nombre) const {
  std::ifstream f(directorio / "sistema" / nombre, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)),
                                    std::istreambuf_iterator<char>());
}

std::vector<std::string> Ejecucion::reportes() const {
  std::vector<std::string> nombres;
  std::error_code ec;
  // With `ec`, a missing reporte/ gives an empty list instead of an exception. The order of the
  // names is unspecified.
  for (const auto& e : fs::directory_iterator(directorio / "reporte", ec)) {
    nombres.push_back(e.path().filename().string());
  }
  return nombres;
}

std::string Ejecucion::leer_archivo(const fs::path& relativo) const {
  std::ifstream f(directorio / relativo, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

Ejecucion ejecutar(const std::string& entrada, const OpcionesEjecucion& opciones) {
  Ejecucion r;
  if (opciones.directorio.empty()) {
    r.directorio = directorio_temporal("tovarn-e2e-");
    r.propio_ = true;
  } else {
    r.directorio = opciones.directorio;
  }
  // The input is a file, so the child never blocks on a pipe we have not filled.
  fs::path entrada_path = r.directorio / ".entrada";
  {
    std::ofstream f(entrada_path, std::ios::binary | std::ios::trunc);
    f << entrada;
  }
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The child leaves through _exit so that it does not run the parent's exit handlers or flush
    // its copied buffers. 126 means the directory could not be entered, 127 that execv failed.
    if (::chdir(r.directorio.c_str()) != 0) ::_exit(126);
    int in = ::open(entrada_path.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    for (const auto& [k, v] : opciones.entorno) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    // argv holds pointers into `binario` and `args`, so both must stay alive and unchanged until
    // execv.
    std::string binario = TOVARN_BINARY;
    argv.push_back(binario.data());
    std::vector<std::string> args = opciones.argumentos;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binario.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);

  auto fin = std::chrono::steady_clock::now() + opciones.limite;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int abiertos = 2;
  char buf[65536];
  while (abiertos > 0) {
    // The remaining time is recomputed on each pass, so the limit covers the whole run and output
    // does not extend it.
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
        fin - std::chrono::steady_clock::now());
    if (resta.count() <= 0) {
      r.agotado = true;
      ::kill(pid, SIGKILL);
      break;
    }
    int n = ::poll(fds, 2, static_cast<int>(resta.count()));
    if (n < 0) continue;
    for (auto& p : fds) {
      // A closed pipe may report POLLHUP without POLLIN; the read then returns 0 and the end is
      // counted.
      if (p.fd < 0 || (p.revents & (POLLIN | POLLHUP)) == 0) continue;
      ssize_t k = ::read(p.fd, buf, sizeof buf);
      if (k <= 0) {
        ::close(p.fd);
        // poll ignores entries with a negative descriptor.
        p.fd = -1;
        --abiertos;
      } else {
        (p.fd == out[0] ? r.salida : r.errores).append(buf, static_cast<std::size_t>(k));
      }
    }
  }
  for (auto& p : fds) {
    if (p.fd >= 0) ::close(p.fd);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.estado = (!r.agotado && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
  r.senal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  std::error_code ec;
  fs::remove(entrada_path, ec);
  return r;
}

std::string texto_en(const std::vector<unsigned char>& img, long long offset, long long ancho) {
  // The field must end inside the image: with 100 bytes, offset 96 and width 5 reach 101 and give
  // "<fuera>".
  if (offset < 0 || static_cast<std::size_t>(offset + ancho) > img.size()) return "<fuera>";
  std::span<const unsigned char> s(img.data() + offset, static_cast<std::size_t>(ancho));
  return leer_texto(s, Campo{"campo", 0, static_cast<std::size_t>(ancho)});
}

long long numero_en(const std::vector<unsigned char>& img, long long offset, long long ancho) {
  if (offset < 0 || static_cast<std::size_t>(offset + ancho) > img.size()) return -999999;
  std::span<const unsigned char> s(img.data() + offset, static_cast<std::size_t>(ancho));
  return leer_numero_campo(s, Campo{"campo", 0, static_cast<std::size_t>(ancho)});
}

}  // namespace tovarn::prueba
