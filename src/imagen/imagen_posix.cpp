// Real image files: a descriptor, the shared mapping of its file under a guard against
// SIGBUS, flock(2) holds.
#include "imagen/imagen.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <limits>
#include <memory>
#include <string>

namespace tovarn {

namespace {

// True when the file has no hole: every block of it is already there (st_blocks counts
// 512-byte units).
bool sin_huecos(const struct stat& st) {
  return static_cast<unsigned long long>(st.st_blocks) * 512 >=
         static_cast<unsigned long long>(st.st_size);
}

// The guard against SIGBUS (see EntornoPosix in imagen.h): one entry for each mapping of
// an open image, [desde, hasta) its addresses (hasta 0: the entry is free).
struct Guardada {
  std::atomic<std::uintptr_t> desde{0};
  std::atomic<std::uintptr_t> hasta{0};
  std::atomic<bool> escribible{false};
  std::atomic<bool> perdida{false};  // a page of it was found gone and replaced by zeros
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the SIGBUS handler reads and sets these");

// Far more mappings than are ever open at once: the program holds the last image opened
// and the one a report or a check reads. With none free, an image does not open.
constexpr std::size_t kGuardadas = 256;
Guardada guardadas[kGuardadas];
std::uintptr_t tamano_pagina = 0;  // set before the handler is installed
struct sigaction anterior {};      // SIGBUS's disposition before the handler
bool instalado = false;

void al_fallar_bus(int, siginfo_t* info, void*) {
  const int error = errno;
  // si_code > 0: raised by the kernel for a fault at si_addr, not sent by a process.
  if (info != nullptr && info->si_code > 0) {
    const auto direccion = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guardada& g : guardadas) {
      const std::uintptr_t hasta = g.hasta.load(std::memory_order_relaxed);
      if (hasta == 0 || direccion < g.desde.load(std::memory_order_relaxed) || direccion >= hasta) {
        continue;
      }
      void* pagina = reinterpret_cast<void*>(direccion & ~(tamano_pagina - 1));
      const int proteccion =
          PROT_READ | (g.escribible.load(std::memory_order_relaxed) ? PROT_WRITE : 0);
      if (::mmap(pagina, tamano_pagina, proteccion, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) != MAP_FAILED) {
        g.perdida.store(true, std::memory_order_relaxed);
        errno = error;
        return;  // the copy starts again at the faulting instruction, over the zeros
      }
      break;
    }
  }
  // Not an image's: the disposition from before takes it, a fault by happening again
  // when this returns, a sent signal by being raised again (blocked until then).
  ::sigaction(SIGBUS, &anterior, nullptr);
  if (info == nullptr || info->si_code <= 0) ::raise(SIGBUS);
  errno = error;
}

bool instalar_guardia() {
  if (instalado) return true;
  const long pagina = ::sysconf(_SC_PAGESIZE);
  if (pagina <= 0) return false;
  tamano_pagina = static_cast<std::uintptr_t>(pagina);
  struct sigaction accion {};
  accion.sa_sigaction = al_fallar_bus;
  accion.sa_flags = SA_SIGINFO;
  sigemptyset(&accion.sa_mask);
  if (::sigaction(SIGBUS, &accion, &anterior) != 0) return false;
  instalado = true;
  return true;
}

// The entry for a new mapping; nullptr when there is none free or no handler.
Guardada* guardar(void* mapa, std::size_t largo, bool escribible) {
  if (!instalar_guardia()) return nullptr;
  for (Guardada& g : guardadas) {
    if (g.hasta.load(std::memory_order_relaxed) != 0) continue;
    const auto desde = reinterpret_cast<std::uintptr_t>(mapa);
    g.perdida.store(false, std::memory_order_relaxed);
    g.escribible.store(escribible, std::memory_order_relaxed);
    g.desde.store(desde, std::memory_order_relaxed);
    g.hasta.store(desde + largo, std::memory_order_relaxed);  // last: now it is in use
    return &g;
  }
  return nullptr;
}

// A real file's bytes: its descriptor (closed with them) and the shared mapping of its
// first `tamano` bytes, its size when opened, under the guard. Every read and write of
// the image is a copy from or into the mapping.
class BytesArchivo final : public BytesImagen {
 public:
  // Maps the file open on `fd` (taken over: closed on failure too); nullptr when it
  // cannot be mapped.
  static std::shared_ptr<BytesArchivo> mapear(int fd, std::uint64_t tamano, bool escritura) {
    auto b = std::shared_ptr<BytesArchivo>(new BytesArchivo(fd, tamano, escritura));
    if (tamano == 0) return b;  // nothing to map, and nothing can be accessed
    if (tamano > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
    const auto largo = static_cast<std::size_t>(tamano);
    void* m =
        ::mmap(nullptr, largo, escritura ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) return nullptr;
    b->mapa_ = static_cast<unsigned char*>(m);
    // The whole pages: past the end of the last one the file's end shows as zeros.
    const std::size_t pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    b->largo_mapa_ = (largo + pagina - 1) / pagina * pagina;
    b->guardada_ = guardar(m, b->largo_mapa_, escritura);
    if (b->guardada_ == nullptr) return nullptr;
    // A reading-only opening serves the scans of a whole image (the verifier, the
    // picture), which skip the space the file system knows to be zeros (con_datos).
    // The kernel's readahead would read on into that space, and space read once counts
    // as data while its pages are cached: only what is looked at is read, and what a scan
    // will look at is asked for ahead (anticipar).
    if (!escritura) ::madvise(m, b->largo_mapa_, MADV_RANDOM);
    return b;
  }

  ~BytesArchivo() override {
    if (guardada_ != nullptr) {
      guardada_->hasta.store(0, std::memory_order_relaxed);  // before the unmapping
      guardada_->desde.store(0, std::memory_order_relaxed);
    }
    if (mapa_ != nullptr) ::munmap(mapa_, largo_mapa_);
    ::close(fd_);
  }
  BytesArchivo(const BytesArchivo&) = delete;
  BytesArchivo& operator=(const BytesArchivo&) = delete;

  std::uint64_t tamano() const override { return tamano_; }
  unsigned char* en(std::uint64_t offset, std::size_t) override { return mapa_ + offset; }
  bool perdidos() const override {
    return guardada_ != nullptr && guardada_->perdida.load(std::memory_order_relaxed);
  }
  bool escribibles() const override { return escritura_; }

  // Zeroing a range through the file system leaves the same bytes without writing them
  // (and, keeping the size, never lengthens a file that got shorter); else they are
  // filled through the mapping.
  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override {
    if (n == 0) return true;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    if (static_cast<std::uint64_t>(st.st_size) < offset + n) {
      // The file got shorter: its bytes are lost as if a copy had found them gone.
      if (guardada_ != nullptr) guardada_->perdida.store(true, std::memory_order_relaxed);
      return false;
    }
    if (::fallocate(fd_, FALLOC_FL_ZERO_RANGE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                    static_cast<off_t>(n)) == 0) {
      return true;
    }
    return BytesImagen::poner_a_cero(offset, n);
  }

  // On a reading-only opening the pages are asked for at once: the readahead its mapping
  // does without, over exactly what the caller will look at.
  void anticipar(std::uint64_t offset, std::size_t n) override {
    if (escritura_ || mapa_ == nullptr || n == 0) return;
    const std::uint64_t desde = offset / tamano_pagina * tamano_pagina;
    ::madvise(mapa_ + desde, static_cast<std::size_t>(offset + n - desde), MADV_WILLNEED);
  }

  // The whole pages of the bytes go from this process's page tables (the file's pages
  // stay in the kernel's cache, changes included); a later look faults them in again. The
  // page that holds the last bytes stays, the next run of a scan starting in it.
  void soltar(std::uint64_t offset, std::size_t n) override {
    if (mapa_ == nullptr) return;
    const std::uint64_t desde = offset / tamano_pagina * tamano_pagina;
    const std::uint64_t hasta = (offset + n) / tamano_pagina * tamano_pagina;
    if (hasta > desde) {
      ::madvise(mapa_ + desde, static_cast<std::size_t>(hasta - desde), MADV_DONTNEED);
    }
  }

  // The file system's own account of its holes (SEEK_DATA, SEEK_HOLE): a hole reads as
  // zeros, and so does space allocated and never written, which ext4 and XFS report as a
  // hole while none of its pages is in the kernel's cache. Where the file system cannot
  // tell, the whole rest of the file is data.
  ArchivoImagen::Tramo con_datos(std::uint64_t offset) override {
    off_t desde = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (desde < 0) {
      return errno == ENXIO ? ArchivoImagen::Tramo{tamano_, tamano_}
                            : ArchivoImagen::Tramo{offset, tamano_};
    }
    off_t hasta = ::lseek(fd_, desde, SEEK_HOLE);
    if (hasta < desde) return {static_cast<std::uint64_t>(desde), tamano_};
    return {static_cast<std::uint64_t>(desde), static_cast<std::uint64_t>(hasta)};
  }

  // The holes get their blocks from fallocate itself, which never falls back to writing
  // the file, over the file's present length, which it never extends.
  bool asegurar_espacio() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    if (sin_huecos(st)) return true;
    int r = 0;
    do {
      r = ::fallocate(fd_, 0, 0, st.st_size);
    } while (r != 0 && errno == EINTR);
    return r == 0 || errno == EOPNOTSUPP;
  }

 private:
  BytesArchivo(int fd, std::uint64_t tamano, bool escritura)
      : fd_(fd), tamano_(tamano), escritura_(escritura) {}

  int fd_;
  std::uint64_t tamano_;
  bool escritura_;
  unsigned char* mapa_ = nullptr;
  std::size_t largo_mapa_ = 0;
  Guardada* guardada_ = nullptr;
};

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
