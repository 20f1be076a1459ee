// Real image files: opening them (regular files only, never through a link), creating
// and emptying them, and holding them with flock(2).
#include "imagen/imagen.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "imagen/bytes_archivo.h"

namespace tovarn {

using posix::BytesArchivo;

namespace {

// Opens a regular file only, and never through a symbolic link, which could name any
// file of the machine (a link in the path before the last name is followed). A stray
// FIFO or device in the store must not block the program or become its terminal, so it
// is opened without waiting and without taking a controlling terminal, and refused on
// its descriptor (one fstat) unless regular. -1, with the reason in `estado`, when not.
int abrir_regular(const std::string& ruta, int modo, struct stat& st, Apertura& estado) {
  int fd = ::open(ruta.c_str(), modo | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    estado = errno == ENOENT || errno == ENOTDIR ? Apertura::kNoExiste
             : errno == ELOOP || errno == EISDIR ? Apertura::kNoRegular
                                                 : Apertura::kNoLegible;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    estado = Apertura::kNoRegular;
    return -1;
  }
  estado = Apertura::kAbierta;
  return fd;
}

bool mismo_archivo(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mode == b.st_mode && a.st_uid == b.st_uid && a.st_gid == b.st_gid;
}

class ReservaPosix : public ReservaImagen {
 public:
  explicit ReservaPosix(int fd) : fd_(fd) {}
  ~ReservaPosix() override { ::close(fd_); }  // closing the descriptor releases the lock
  ReservaPosix(const ReservaPosix&) = delete;
  ReservaPosix& operator=(const ReservaPosix&) = delete;

  // The held file itself (not whatever its path names now), mapped for reading only on a
  // duplicate of the locked descriptor: the lock belongs to the open file, which the
  // duplicate shares, so closing the duplicate with the mapping keeps it held.
  std::unique_ptr<ArchivoImagen> abrir_lectura() override {
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    std::shared_ptr<BytesArchivo> bytes =
        BytesArchivo::mapear(fd, static_cast<std::uint64_t>(st.st_size), false);
    if (!bytes) return nullptr;
    return std::make_unique<ArchivoEnBytes>(std::move(bytes));
  }

 private:
  int fd_;
};

}  // namespace

struct EntornoPosix::Abierta {
  std::string ruta;
  struct stat st;
  std::shared_ptr<BytesArchivo> bytes;
};

std::unique_ptr<ArchivoImagen> EntornoPosix::abrir(const std::string& ruta, Apertura& estado) {
  struct stat st {};
  // Held by an opening still open (beside ultima_ itself): the action that opened it is
  // still under way, and shares it as it is.
  if (ultima_ && ultima_->ruta == ruta && !ultima_->bytes->perdidos() &&
      (ultima_->bytes.use_count() > 1 ||
       (::lstat(ruta.c_str(), &st) == 0 && mismo_archivo(st, ultima_->st)))) {
    estado = Apertura::kAbierta;
    return std::make_unique<ArchivoEnBytes>(ultima_->bytes);
  }
  ultima_.reset();
  int fd = abrir_regular(ruta, O_RDWR, st, estado);
  if (fd < 0) {
    // Refused for writing yet readable: its mode, an immutable flag, a read-only file
    // system.
    Apertura lectura = Apertura::kAbierta;
    if (estado == Apertura::kNoLegible) {
      int solo_lectura = abrir_regular(ruta, O_RDONLY, st, lectura);
      if (solo_lectura >= 0) {
        ::close(solo_lectura);
        estado = Apertura::kNoEscribible;
      }
    }
    return nullptr;
  }
  std::shared_ptr<BytesArchivo> bytes =
      BytesArchivo::mapear(fd, static_cast<std::uint64_t>(st.st_size), true);
  if (!bytes) {
    estado = Apertura::kNoLegible;
    return nullptr;
  }
  ultima_ = std::make_shared<Abierta>(Abierta{ruta, st, bytes});
  return std::make_unique<ArchivoEnBytes>(std::move(bytes));
}

std::unique_ptr<ArchivoImagen> EntornoPosix::abrir_lectura(const std::string& ruta,
                                                           Apertura& estado) {
  struct stat st {};
  int fd = abrir_regular(ruta, O_RDONLY, st, estado);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    estado = Apertura::kEnUso;
    return nullptr;
  }
  // The lock is held by the descriptor, which the mapped bytes keep open.
  std::shared_ptr<BytesArchivo> bytes =
      BytesArchivo::mapear(fd, static_cast<std::uint64_t>(st.st_size), false);
  if (!bytes) {
    estado = Apertura::kNoLegible;
    return nullptr;
  }
  return std::make_unique<ArchivoEnBytes>(std::move(bytes));
}

bool EntornoPosix::crear(const std::string& ruta, std::uint64_t tamano) {
  // The next opening maps the file anew, at its new size; one still open keeps the old
  // mapping, and past the new end it finds its bytes lost.
  if (ultima_ && ultima_->ruta == ruta) ultima_.reset();
  // An old image is emptied in place, so that a hold on it (a flock) stays on the same
  // file; a new one is made only where nothing lies (O_EXCL: not even a dangling link).
  struct stat st {};
  Apertura estado = Apertura::kAbierta;
  int fd = abrir_regular(ruta, O_RDWR, st, estado);
  if (fd < 0 && estado == Apertura::kNoExiste) {
    fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) return false;
  // An emptied file grown with ftruncate reads as zeros; fallocate reserves the space
  // so that a full file system is reported now rather than on a later write.
  bool ok = ::ftruncate(fd, 0) == 0 && ::ftruncate(fd, static_cast<off_t>(tamano)) == 0;
  if (ok && tamano > 0) {
    int r = ::posix_fallocate(fd, 0, static_cast<off_t>(tamano));
    ok = r == 0 || r == EOPNOTSUPP || r == EINVAL;
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(ruta.c_str());
  return ok;
}

bool EntornoPosix::existe(const std::string& ruta) const {
  struct stat st {};
  return ::lstat(ruta.c_str(), &st) == 0;
}

Reserva EntornoPosix::reservar(const std::string& ruta) {
  struct stat st {};
  Apertura estado = Apertura::kAbierta;
  int fd = abrir_regular(ruta, O_RDONLY, st, estado);
  if (fd < 0) return {EstadoReserva::kSinImagen, nullptr};
  // Only a lock held elsewhere refuses the disk; a file system without locks cannot
  // tell, and the disk is then used as before, unguarded.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return {EstadoReserva::kEnUso, nullptr};
  }
  return {EstadoReserva::kTomada, std::make_unique<ReservaPosix>(fd)};
}

}  // namespace tovarn
