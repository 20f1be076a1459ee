// A real image file's bytes: mapping the file, zeroing, readahead and release of its
// pages, its holes and the reserving of its space.
#include "imagen/bytes_archivo.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace tovarn::posix {

namespace {

// True when the file has no hole: every block of it is already there (st_blocks counts
// 512-byte units).
bool sin_huecos(const struct stat& st) {
  return static_cast<unsigned long long>(st.st_blocks) * 512 >=
         static_cast<unsigned long long>(st.st_size);
}

}  // namespace

std::shared_ptr<BytesArchivo> BytesArchivo::mapear(int fd, std::uint64_t tamano, bool escritura) {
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

BytesArchivo::~BytesArchivo() {
  if (guardada_ != nullptr) {
    guardada_->hasta.store(0, std::memory_order_relaxed);  // before the unmapping
    guardada_->desde.store(0, std::memory_order_relaxed);
  }
  if (mapa_ != nullptr) ::munmap(mapa_, largo_mapa_);
  ::close(fd_);
}
// Zeroing a range through the file system leaves the same bytes without writing them
// (and, keeping the size, never lengthens a file that got shorter); else they are
// filled through the mapping.
bool BytesArchivo::poner_a_cero(std::uint64_t offset, std::uint64_t n) {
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
void BytesArchivo::anticipar(std::uint64_t offset, std::size_t n) {
  if (escritura_ || mapa_ == nullptr || n == 0) return;
  const std::uint64_t pagina = tamano_pagina_guardia();
  const std::uint64_t desde = offset / pagina * pagina;
  ::madvise(mapa_ + desde, static_cast<std::size_t>(offset + n - desde), MADV_WILLNEED);
}

// The whole pages of the bytes go from this process's page tables (the file's pages
// stay in the kernel's cache, changes included); a later look faults them in again. The
// page that holds the last bytes stays, the next run of a scan starting in it.
void BytesArchivo::soltar(std::uint64_t offset, std::size_t n) {
  if (mapa_ == nullptr) return;
  const std::uint64_t pagina = tamano_pagina_guardia();
  const std::uint64_t desde = offset / pagina * pagina;
  const std::uint64_t hasta = (offset + n) / pagina * pagina;
  if (hasta > desde) {
    ::madvise(mapa_ + desde, static_cast<std::size_t>(hasta - desde), MADV_DONTNEED);
  }
}

// The file system's own account of its holes (SEEK_DATA, SEEK_HOLE): a hole reads as
// zeros, and so does space allocated and never written, which ext4 and XFS report as a
// hole while none of its pages is in the kernel's cache. Where the file system cannot
// tell, the whole rest of the file is data.
ArchivoImagen::Tramo BytesArchivo::con_datos(std::uint64_t offset) {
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
bool BytesArchivo::asegurar_espacio() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  if (sin_huecos(st)) return true;
  int r = 0;
  do {
    r = ::fallocate(fd_, 0, 0, st.st_size);
  } while (r != 0 && errno == EINTR);
  return r == 0 || errno == EOPNOTSUPP;
}

}  // namespace tovarn::posix
