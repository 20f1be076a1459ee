// Real image files: a descriptor, the shared mapping of its file, flock(2) holds.
#include "imagen/imagen.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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

}  // namespace

bool escritura_en_mapa_segura(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !sin_huecos(st)) return false;
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (fs.f_type) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;  // copy-on-write and unknown file systems may need space to overwrite
  }
}

namespace {

// One preadv/pwritev for all the pieces. A short transfer is finished piece by piece
// with `resto(offset, datos, n)`; an error fails at once.
template <class Transferir, class Resto>
bool transferir_trozos(int fd, std::uint64_t offset, std::span<const ArchivoImagen::Trozo> trozos,
                       Transferir transferir, Resto resto) {
  std::array<iovec, 64> v{};
  std::size_t cuantos = std::min(trozos.size(), v.size());
  for (std::size_t i = 0; i < cuantos; ++i) v[i] = {trozos[i].datos, trozos[i].n};
  ssize_t r = transferir(fd, v.data(), static_cast<int>(cuantos), static_cast<off_t>(offset));
  if (r < 0) return false;
  auto hecho = static_cast<std::size_t>(r);
  for (const ArchivoImagen::Trozo& t : trozos) {
    std::size_t ya = std::min(hecho, t.n);
    hecho -= ya;
    if (ya < t.n && !resto(offset + ya, t.datos + ya, t.n - ya)) return false;
    offset += t.n;
  }
  return true;
}

// An open descriptor, closed with its last user, and the shared mapping of its file.
struct Descriptor {
  Descriptor(int fd, bool escritura) : fd(fd), escritura(escritura) {}
  ~Descriptor() {
    if (mapa != nullptr) ::munmap(mapa, largo_mapa);
    ::close(fd);
  }
  // The file's first `largo` bytes as a shared mapping, made at the first call; nullptr
  // when it cannot be made. It is writable (`escribible`) when the descriptor was opened
  // for writing and escritura_en_mapa_segura allows it.
  unsigned char* mapeado(std::uint64_t largo) {
    if (mapa == nullptr && !sin_mapa) {
      escribible = escritura && largo != 0 && escritura_en_mapa_segura(fd);
      const int proteccion = escribible ? PROT_READ | PROT_WRITE : PROT_READ;
      void* m = largo == 0 ? MAP_FAILED
                           : ::mmap(nullptr, static_cast<std::size_t>(largo), proteccion,
                                    MAP_SHARED, fd, 0);
      if (m == MAP_FAILED) {
        sin_mapa = true;
        escribible = false;
      } else {
        mapa = m;
        largo_mapa = static_cast<std::size_t>(largo);
        // A reading-only opening serves the scans of a whole image (the verifier, the
        // picture), which skip the space the file system knows to be zeros (con_datos).
        // The kernel's readahead would read on into that space, and space read once
        // counts as data while its pages are cached: only what is looked at is read, and
        // what a scan will look at is asked for ahead (ArchivoPosix::anticipar).
        if (!escritura) ::madvise(mapa, largo_mapa, MADV_RANDOM);
      }
    }
    return largo == largo_mapa ? static_cast<unsigned char*>(mapa) : nullptr;
  }
  // The mapping when writes of the file's first `largo` bytes may go through it.
  unsigned char* mapeado_para_escribir(std::uint64_t largo) {
    unsigned char* m = mapeado(largo);
    return escribible ? m : nullptr;
  }
  void* mapa = nullptr;
  std::size_t largo_mapa = 0;
  bool sin_mapa = false;
  bool escribible = false;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
  bool escritura;  // opened for reading and writing
};

std::uint64_t pagina() {
  static const auto tamano = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return tamano;
}

// Writes up to this size go through a writable mapping as a copy into the file's pages;
// larger ones (the formatters' runs) with pwrite, which fills fresh pages without
// taking a fault for each of them.
constexpr std::size_t kCopiaEnMapa = 64 * 1024;

class ArchivoPosix : public ArchivoImagen {
 public:
  ArchivoPosix(std::shared_ptr<Descriptor> d, std::uint64_t tamano)
      : d_(std::move(d)), fd_(d_->fd), tamano_(tamano) {}

  std::uint64_t tamano() const override { return tamano_; }

  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
    if (const unsigned char* m = mapa_para_leer(offset, n)) {
      std::memcpy(destino, m + offset, n);
      return true;
    }
    while (n > 0) {
      ssize_t r = ::pread(fd_, destino, n, static_cast<off_t>(offset));
      if (r <= 0) return false;
      destino += r;
      offset += static_cast<std::uint64_t>(r);
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }

  // Zeroing a range through the file system leaves the same bytes without writing them.
  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override {
    if (n == 0) return true;
    if (::fallocate(fd_, FALLOC_FL_ZERO_RANGE, static_cast<off_t>(offset), static_cast<off_t>(n)) ==
        0) {
      return true;
    }
    return ArchivoImagen::poner_a_cero(offset, n);
  }

  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override {
    if (unsigned char* m = mapa_para(offset, n)) {
      std::memcpy(m + offset, origen, n);
      return true;
    }
    while (n > 0) {
      ssize_t r = ::pwrite(fd_, origen, n, static_cast<off_t>(offset));
      if (r <= 0) return false;
      origen += r;
      offset += static_cast<std::uint64_t>(r);
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }

  bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) override {
    const unsigned char* m = mapa_para_leer(offset, n);
    vista = m != nullptr ? m + offset : nullptr;
    return true;
  }

  // On a reading-only opening the pages are asked for at once: the readahead its mapping
  // does without, over exactly what the caller will look at.
  void anticipar(std::uint64_t offset, std::size_t n) override {
    if (d_->escritura || d_->mapa == nullptr || d_->largo_mapa != tamano_ || !dentro(offset, n)) {
      return;
    }
    const std::uint64_t desde = offset / pagina() * pagina();
    ::madvise(static_cast<unsigned char*>(d_->mapa) + desde,
              static_cast<std::size_t>(offset + n - desde), MADV_WILLNEED);
  }

  // The whole pages of the bytes go from this process's page tables (the file's pages
  // stay in the kernel's cache, changes included); a later look faults them in again. The
  // page that holds the last bytes stays, the next run of a scan starting in it.
  void soltar_vista(std::uint64_t offset, std::size_t n) override {
    if (d_->mapa == nullptr || d_->largo_mapa != tamano_ || !dentro(offset, n)) return;
    const std::uint64_t desde = offset / pagina() * pagina();
    const std::uint64_t hasta = (offset + n) / pagina() * pagina();
    if (hasta > desde) {
      ::madvise(static_cast<unsigned char*>(d_->mapa) + desde,
                static_cast<std::size_t>(hasta - desde), MADV_DONTNEED);
    }
  }

  // The file system's own account of its holes (SEEK_DATA, SEEK_HOLE): a hole reads as
  // zeros, and so does space allocated and never written, which ext4 and XFS report as a
  // hole while none of its pages is in the kernel's cache. Where the file system cannot
  // tell, the whole rest of the file is data.
  Tramo con_datos(std::uint64_t offset) override {
    if (offset >= tamano_) return {tamano_, tamano_};
    off_t desde = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (desde < 0) {
      return errno == ENXIO ? Tramo{tamano_, tamano_} : Tramo{offset, tamano_};
    }
    off_t hasta = ::lseek(fd_, desde, SEEK_HOLE);
    if (hasta < desde) return {static_cast<std::uint64_t>(desde), tamano_};
    return {static_cast<std::uint64_t>(desde), static_cast<std::uint64_t>(hasta)};
  }

  bool en_memoria() override { return d_->mapeado_para_escribir(tamano_) != nullptr; }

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

  bool leer_trozos(std::uint64_t offset, std::span<const Trozo> trozos) override {
    if (d_->mapeado(tamano_) != nullptr) return ArchivoImagen::leer_trozos(offset, trozos);
    return transferir_trozos(
        fd_, offset, trozos, ::preadv,
        [this](std::uint64_t o, unsigned char* d, std::size_t n) { return leer(o, d, n); });
  }

  bool escribir_trozos(std::uint64_t offset, std::span<const Trozo> trozos) override {
    std::size_t n = 0;
    for (const Trozo& t : trozos) n += t.n;
    if (unsigned char* m = mapa_para(offset, n)) {
      for (const Trozo& t : trozos) {
        std::memcpy(m + offset, t.datos, t.n);
        offset += t.n;
      }
      return true;
    }
    return transferir_trozos(
        fd_, offset, trozos, ::pwritev,
        [this](std::uint64_t o, unsigned char* d, std::size_t n) { return escribir(o, d, n); });
  }

 private:
  bool dentro(std::uint64_t offset, std::size_t n) const {
    return offset <= tamano_ && n <= tamano_ - offset;
  }
  // The mapping when n bytes from offset may be read from it.
  const unsigned char* mapa_para_leer(std::uint64_t offset, std::size_t n) {
    return dentro(offset, n) ? d_->mapeado(tamano_) : nullptr;
  }
  // The writable mapping when a write of n bytes from offset is to go through it.
  unsigned char* mapa_para(std::uint64_t offset, std::size_t n) {
    return n <= kCopiaEnMapa && dentro(offset, n) ? d_->mapeado_para_escribir(tamano_) : nullptr;
  }

  std::shared_ptr<Descriptor> d_;
  int fd_;
  std::uint64_t tamano_;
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

// The blocks count too: where they change, a hole was filled or made, and a writable
// mapping is only safe on a file without holes (escritura_en_mapa_segura).
bool mismo_archivo(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mode == b.st_mode && a.st_uid == b.st_uid && a.st_gid == b.st_gid &&
         a.st_blocks == b.st_blocks;
}

class ReservaPosix : public ReservaImagen {
 public:
  explicit ReservaPosix(int fd) : fd_(fd) {}
  ~ReservaPosix() override { ::close(fd_); }  // closing the descriptor releases the lock
  ReservaPosix(const ReservaPosix&) = delete;
  ReservaPosix& operator=(const ReservaPosix&) = delete;

 private:
  int fd_;
};

}  // namespace

struct EntornoPosix::Abierta {
  std::string ruta;
  struct stat st;
  std::shared_ptr<Descriptor> descriptor;
};

std::unique_ptr<ArchivoImagen> EntornoPosix::abrir_nueva(const std::string& ruta,
                                                         Apertura& estado) {
  struct stat st {};
  if (ultima_ && ultima_->ruta == ruta && ::lstat(ruta.c_str(), &st) == 0 &&
      mismo_archivo(st, ultima_->st)) {
    estado = Apertura::kAbierta;
    return std::make_unique<ArchivoPosix>(ultima_->descriptor,
                                          static_cast<std::uint64_t>(st.st_size));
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
  ultima_ = std::make_shared<Abierta>(Abierta{ruta, st, std::make_shared<Descriptor>(fd, true)});
  return std::make_unique<ArchivoPosix>(ultima_->descriptor,
                                        static_cast<std::uint64_t>(st.st_size));
}

std::unique_ptr<ArchivoImagen> EntornoPosix::abrir_lectura(const std::string& ruta,
                                                           Apertura& estado) {
  vaciar();
  struct stat st {};
  int fd = abrir_regular(ruta, O_RDONLY, st, estado);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    estado = Apertura::kEnUso;
    return nullptr;
  }
  return std::make_unique<ArchivoPosix>(std::make_shared<Descriptor>(fd, false),
                                        static_cast<std::uint64_t>(st.st_size));
}

bool EntornoPosix::crear(const std::string& ruta, std::uint64_t tamano) {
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
