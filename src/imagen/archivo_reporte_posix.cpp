// Real report files: a temporary file beside the report, renamed over it when whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "imagen/archivo_reporte.h"
#include "imagen/imagen.h"

namespace tovarn {

namespace {

class ArchivoReportePosix final : public ArchivoReporte {
 public:
  ArchivoReportePosix(int fd, std::string temporal, std::string ruta)
      : fd_(fd), temporal_(std::move(temporal)), ruta_(std::move(ruta)) {}
  ~ArchivoReportePosix() override {
    if (fd_ >= 0) ::close(fd_);
    if (!publicado_) ::unlink(temporal_.c_str());
  }
  ArchivoReportePosix(const ArchivoReportePosix&) = delete;
  ArchivoReportePosix& operator=(const ArchivoReportePosix&) = delete;

  bool escribir(const char* datos, std::size_t n) override {
    while (n > 0 && fd_ >= 0) {
      ssize_t k = ::write(fd_, datos, n);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        cerrar();
        return false;
      }
      datos += k;
      n -= static_cast<std::size_t>(k);
    }
    return fd_ >= 0;
  }

  bool publicar() override {
    if (fd_ < 0) return false;
    // A file system that takes the bytes into memory may report that it has no room for
    // them only when they are written out: at fsync, or at close.
    bool escrito = ::fsync(fd_) == 0;
    escrito = cerrar() && escrito;
    if (!escrito) return false;
    // rename would replace a link rather than write through it; a link at the path is
    // refused all the same, so that the report never appears somewhere it does not name.
    struct stat st {};
    if (::lstat(ruta_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return false;
    publicado_ = ::rename(temporal_.c_str(), ruta_.c_str()) == 0;
    return publicado_;
  }

 private:
  // Closes the descriptor; every later write and the publication then fail.
  bool cerrar() {
    int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

  int fd_;
  std::string temporal_;
  std::string ruta_;
  bool publicado_ = false;
};

}  // namespace

std::unique_ptr<ArchivoReporte> EntornoImagenes::crear_reporte(const std::string& ruta) {
  // The name is new for each attempt; one that is taken (an earlier run's leftover, or
  // anything planted there) is passed over, never opened.
  static std::atomic<unsigned long> serie{0};
  for (int intento = 0; intento < 100; ++intento) {
    std::string temporal =
        ruta + "." + std::to_string(::getpid()) + "-" + std::to_string(serie.fetch_add(1)) + ".tmp";
    int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return std::make_unique<ArchivoReportePosix>(fd, std::move(temporal), ruta);
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace tovarn
