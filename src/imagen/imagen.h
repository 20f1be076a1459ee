// The image layer: one open disk image, read and written inside its bounds.
//
// ArchivoImagen is the small interface behind an open image: a real file or an in-memory
// buffer, both reached as bytes in memory by the same code (ArchivoEnBytes), in tests
// with faults that can be armed in front. EntornoImagenes opens and creates images by
// path. Imagen owns one open ArchivoImagen for the length of an operation, checks every
// access against the image's size, never extends it, and turns every failure into
// DiscoDanado.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "imagen/errores.h"

namespace tovarn {

class ArchivoImagen {
 public:
  virtual ~ArchivoImagen() = default;
  virtual std::uint64_t tamano() const = 0;
  // Both return false when the transfer failed or was short.
  virtual bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) = 0;
  virtual bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) = 0;
  // Makes n bytes from offset zero; by default by writing zeros in large chunks.
  virtual bool poner_a_cero(std::uint64_t offset, std::uint64_t n);

  // Where the image's bytes lie in memory a read may look at them in place: `ver` points
  // `vista` at the n bytes from offset, which stay as they are until the next write or
  // zeroing through this image (or a change made to the file elsewhere). It leaves
  // `vista` null when they lie nowhere in memory (by default), and the caller then reads
  // a copy. False when the read failed.
  virtual bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista);
  // Says that the caller is done with the n bytes from offset it saw in place: the image
  // may drop them from the process's memory, and a later look or read finds them again as
  // they are. A long scan that calls it holds only the part it is looking at. By default
  // nothing.
  virtual void soltar_vista(std::uint64_t offset, std::size_t n);
  // Says that the caller is about to look at the n bytes from offset: the image may start
  // bringing them into memory, all at once. By default nothing.
  virtual void anticipar(std::uint64_t offset, std::size_t n);

  // A stretch of the image that may hold bytes other than zero, [desde, hasta).
  struct Tramo {
    std::uint64_t desde;
    std::uint64_t hasta;
  };
  // The first such stretch at or after `offset`: every byte from offset up to `desde`
  // reads as zero without being read (space the file has never been given, or was given
  // and never written), so a scan may skip it. A stretch may hold zeros too; where the
  // image cannot tell (by default) it is the whole rest of the image, and {tamano, tamano}
  // says that nothing but zeros follows. Looking at the zeros of such space may make it
  // count as a stretch afterwards.
  virtual Tramo con_datos(std::uint64_t offset);

  // Gives every byte of the image its space on the file system, leaving the bytes as
  // they are, so that no later write can fail for want of space: an image with holes
  // (a sparse copy) has none for them yet. False when the space cannot be had. A file
  // system that cannot reserve space, and an image that needs none (by default), count
  // as done.
  virtual bool asegurar_espacio() { return true; }
};

// Where the bytes of one open image lie: the shared mapping of a real file's pages, or
// the buffer of an in-memory image. Every image of either kind is read, written and
// seen through them by the same code (ArchivoEnBytes, below), so every test of an
// in-memory image goes the way the program goes with a file.
class BytesImagen {
 public:
  virtual ~BytesImagen() = default;
  // How many bytes the image had when it was opened: the most it may be accessed at.
  virtual std::uint64_t tamano() const = 0;
  // Where the n bytes from offset (inside tamano()) lie, or nullptr when they lie there
  // no longer: the buffer of an in-memory image got shorter.
  virtual unsigned char* en(std::uint64_t offset, std::size_t n) = 0;
  // True once some of the bytes were found gone when they were touched (by a copy, or
  // through a view): the file got shorter under its mapping (see EntornoPosix), or the
  // buffer under the image. What was read from them is then not the image's, and
  // nothing more will be: it stays true.
  virtual bool perdidos() const = 0;
  // False for an image opened for reading only.
  virtual bool escribibles() const = 0;
  // Zeros n bytes from offset (inside tamano()), by default by filling them.
  virtual bool poner_a_cero(std::uint64_t offset, std::uint64_t n);
  virtual bool asegurar_espacio() { return true; }
  // What ArchivoImagen's soltar_vista, anticipar and con_datos (for an offset inside
  // tamano()) ask of an image's bytes; by default nothing, and all of them data.
  virtual void soltar(std::uint64_t, std::size_t) {}
  virtual void anticipar(std::uint64_t, std::size_t) {}
  virtual ArchivoImagen::Tramo con_datos(std::uint64_t offset) { return {offset, tamano()}; }
};

// An open image whose bytes lie in memory (BytesImagen): a read is a copy from them, a
// write a copy into them, a view a pointer to them, each refused past the image's size
// and each followed (a write and a view also preceded) by a look at whether bytes were
// lost. An access that lost bytes fails (damage), and so does every later one: nothing
// read from lost bytes is ever written, and nothing at all after a write that lost some.
class ArchivoEnBytes final : public ArchivoImagen {
 public:
  explicit ArchivoEnBytes(std::shared_ptr<BytesImagen> bytes);
  std::uint64_t tamano() const override { return tamano_; }
  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override;
  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override;
  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override;
  // A view of bytes lost after it was taken shows zeros; the image's next access fails.
  bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) override;
  void soltar_vista(std::uint64_t offset, std::size_t n) override;
  void anticipar(std::uint64_t offset, std::size_t n) override;
  Tramo con_datos(std::uint64_t offset) override;
  bool asegurar_espacio() override { return bytes_->asegurar_espacio(); }

 private:
  bool dentro(std::uint64_t offset, std::uint64_t n) const {
    return offset <= tamano_ && n <= tamano_ - offset;
  }
  std::shared_ptr<BytesImagen> bytes_;
  std::uint64_t tamano_;
};

// An exclusive hold on one image, released when the object is destroyed. Opening and
// closing the image meanwhile (every operation does) does not release it.
class ReservaImagen {
 public:
  virtual ~ReservaImagen() = default;
  // The held image opened for reading only, as EntornoImagenes::abrir_lectura opens one
  // (a real file's mapping without the kernel's readahead, so that a scan reads only what
  // it looks at), but through the hold itself: the shared hold abrir_lectura takes is
  // refused while the exclusive one is held, to its holder too, so a check made under the
  // hold opens the image here, with the hold kept all along. nullptr when it cannot be
  // opened so; by default a hold offers no such opening.
  virtual std::unique_ptr<ArchivoImagen> abrir_lectura() { return nullptr; }
};

enum class EstadoReserva {
  kTomada,    // the hold is ours until the reservation is destroyed
  kEnUso,     // someone else holds the image
  kSinImagen  // there is no image (regular file) to hold
};

struct Reserva {
  EstadoReserva estado = EstadoReserva::kSinImagen;
  std::unique_ptr<ReservaImagen> reserva;  // set when kTomada
};

// How an attempt to open an image went.
enum class Apertura {
  kAbierta,
  kNoExiste,
  kNoLegible,     // it is there but cannot be opened
  kNoRegular,     // not a regular file: a folder, a device, a symbolic link
  kEnUso,         // held exclusively by another process (openings for reading only)
  kNoEscribible,  // it can be read but not opened for writing (openings for writing only)
};

class ArchivoReporte;

class EntornoImagenes {
 public:
  virtual ~EntornoImagenes() = default;
  // Opens an existing image (a regular file, never through a symbolic link) for reading
  // and writing; nullptr, with the reason in `estado`, when it cannot be opened.
  virtual std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado) = 0;
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta) {
    Apertura estado = Apertura::kAbierta;
    return abrir(ruta, estado);
  }
  // Opens an existing image for reading only, sharing it with other readers but not
  // with a process that holds it exclusively; nullptr, with the reason in `estado`,
  // when it cannot be. By default it is `abrir`.
  virtual std::unique_ptr<ArchivoImagen> abrir_lectura(const std::string& ruta, Apertura& estado);
  // Creates the image anew as `tamano` zero bytes: an old image (a regular file) is
  // truncated in place, so that it stays the same file, and a new one is made only where
  // nothing lies; nothing is made or truncated through a symbolic link. False on
  // failure, and then no half-made file is left at the path.
  virtual bool crear(const std::string& ruta, std::uint64_t tamano) = 0;
  // True when something (of any kind) already lies at the path.
  virtual bool existe(const std::string& ruta) const = 0;
  // Tries, without waiting, to hold the image exclusively.
  virtual Reserva reservar(const std::string& ruta) = 0;

  // A new, empty temporary file in the folder of the report path `ruta`, that takes its
  // place when published (see ArchivoReporte); nullptr when it cannot be created. By
  // default a real file, created with O_EXCL and O_NOFOLLOW (mode 0666 before the umask),
  // whatever environment holds the images.
  virtual std::unique_ptr<ArchivoReporte> crear_reporte(const std::string& ruta);
};

// Real files, on a descriptor, read and written only through a shared mapping of the
// whole file (the kernel's own pages of it, so a read always returns what the file holds
// now, whoever wrote it, and a write is in the file at once); zeroing goes to the file
// system (fallocate) where it can. Holds are flock(2) locks, so they are seen by every
// process that opens the same disk.
//
// A file that another program shortens while it is open would make a copy from or into
// its mapping past the new end raise SIGBUS, which ends a process (so would a write
// that needs space the file system does not have, or a page the disk cannot read). A
// handler for SIGBUS (installed with the first mapping, kept for the process's life)
// looks up the faulting address among the mappings of open images; for one of them it
// maps a private page of zeros over the faulting page (mmap with MAP_FIXED), marks that
// mapping's bytes lost and returns, so the copy goes on over zeros, the file is neither
// read nor written past its end (nor lengthened), and the image layer turns the mark
// into DiscoDanado right after the copy and before any later write
// (BytesImagen::perdidos). A mapping whose bytes were lost is never used again: the
// next opening maps the file anew, at the size it has then. A SIGBUS at any other
// address, sent by another process, or whose page cannot be replaced, gets the
// disposition there was before, as if there were no handler.
//
// The handler is async-signal-safe: it reads a fixed table of lock-free atomics, calls
// only mmap, sigaction and raise (each one system call; errno is kept), and stores one
// lock-free atomic flag; it allocates nothing, takes no lock and touches no state of the
// interrupted code. SIGBUS stays blocked while it runs. A table entry is filled before
// its mapping is used and cleared before it is unmapped, and the program has one thread,
// so no fault can see an entry half made or a mapping gone. A mapping that finds no free
// entry is not made, and the image does not open.
class EntornoPosix : public EntornoImagenes {
 public:
  // The descriptor and mapping of the last image opened stay open and serve the next
  // opening of the same path unless some of its mapped bytes were lost: at once while an
  // opening of it is still open (an action, DiscoAbierto, is under way, and every opening
  // of its disk meanwhile shares its image), else while the path itself (not a link
  // there) still names the same regular file, with the same size and mode (one lstat per
  // action instead of an open, an fstat, an mmap, a munmap and a close). kNoEscribible
  // when the file opens for reading only (its mode, an immutable flag, a read-only file
  // system).
  using EntornoImagenes::abrir;
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado) override;
  // A regular file (never through a symbolic link) opened read-only under a
  // non-blocking shared flock(2), held while it is open: kEnUso when another process
  // holds the exclusive lock (a file system without locks cannot tell, and the image is
  // then read unguarded).
  std::unique_ptr<ArchivoImagen> abrir_lectura(const std::string& ruta, Apertura& estado) override;
  bool crear(const std::string& ruta, std::uint64_t tamano) override;
  bool existe(const std::string& ruta) const override;
  Reserva reservar(const std::string& ruta) override;

 private:
  struct Abierta;
  std::shared_ptr<Abierta> ultima_;
};

class Imagen {
 public:
  explicit Imagen(std::unique_ptr<ArchivoImagen> archivo);
  Imagen(Imagen&&) noexcept = default;
  Imagen& operator=(Imagen&&) noexcept = default;

  std::uint64_t tamano() const { return tamano_; }
  // True when [offset, offset + n) lies inside the image.
  bool contiene(long long offset, long long n) const;

  void leer(long long offset, std::span<unsigned char> destino);
  // The n bytes from offset seen in place (see ArchivoImagen::ver), or nullptr when the
  // image keeps them nowhere in memory and they must be read as a copy. Damage as leer.
  const unsigned char* ver(long long offset, long long n);
  // See ArchivoImagen::soltar_vista and ArchivoImagen::anticipar.
  void soltar_vista(long long offset, long long n);
  void anticipar(long long offset, long long n);
  // The first stretch of [offset, fin) that may hold bytes other than zero (see
  // ArchivoImagen::con_datos), inside it: offset <= desde <= hasta <= fin, and desde <
  // hasta unless desde is fin (only zeros up to fin). fin lies inside the image.
  struct Tramo {
    long long desde;
    long long hasta;
  };
  Tramo con_datos(long long offset, long long fin);
  void escribir(long long offset, std::span<const unsigned char> origen);
  // Writes n zero bytes from offset in large sequential chunks.
  void escribir_ceros(long long offset, long long n);
  // See ArchivoImagen::asegurar_espacio.
  bool asegurar_espacio() { return archivo_->asegurar_espacio(); }

  template <class R>
  R leer_registro(long long offset) {
    R r;
    leer(offset, r.bytes);
    return r;
  }
  template <class R>
  void escribir_registro(long long offset, const R& r) {
    escribir(offset, r.bytes);
  }

 private:
  void comprobar(long long offset, long long n, const char* que) const;
  std::unique_ptr<ArchivoImagen> archivo_;
  std::uint64_t tamano_;
};

}  // namespace tovarn
