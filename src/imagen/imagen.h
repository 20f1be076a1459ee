// The image layer: one open disk image, read and written inside its bounds.
//
// ArchivoImagen is the small interface behind an open image (a real file or an
// in-memory buffer, which tests can make fail); EntornoImagenes opens and creates
// images by path. Imagen owns one open ArchivoImagen for the length of an operation,
// checks every access against the image's size, never extends it, and turns every
// failure into DiscoDanado.
#pragma once

#include <cstdint>
#include <map>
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

  // Consecutive bytes of the image held in separate pieces of memory.
  struct Trozo {
    unsigned char* datos;
    std::size_t n;
  };
  // Read (or write) the bytes from offset into (from) the pieces in order; by default one
  // call per piece, stopping at the first that fails.
  virtual bool leer_trozos(std::uint64_t offset, std::span<const Trozo> trozos);
  virtual bool escribir_trozos(std::uint64_t offset, std::span<const Trozo> trozos);

  // Where the image's bytes lie in memory a read may look at them in place: `ver` points
  // `vista` at the n bytes from offset, which stay as they are until the next write,
  // zeroing or flush through this image (or a change made to the file elsewhere). It
  // leaves `vista` null when they lie nowhere in memory (by default), and the caller
  // then reads a copy. False when the read failed.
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

  // True when this image's small reads and writes are plain copies from and into memory
  // that the file itself lives in (a writable mapping): keeping pages of it for a user
  // action would only copy its bytes once more (see PaginasRetenidas). False by default.
  virtual bool en_memoria() { return false; }

  // Gives every byte of the image its space on the file system, leaving the bytes as
  // they are, so that no later write can fail for want of space: an image with holes
  // (a sparse copy) has none for them yet. False when the space cannot be had. A file
  // system that cannot reserve space, and an image that needs none (by default), count
  // as done. Called on an image opened outside any hold.
  virtual bool asegurar_espacio() { return true; }
};

// An exclusive hold on one image, released when the object is destroyed. Opening and
// closing the image meanwhile (every operation does) does not release it.
class ReservaImagen {
 public:
  virtual ~ReservaImagen() = default;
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

class EntornoImagenes;
class PaginasRetenidas;
class ArchivoReporte;

// Keeps one image open while it lives (one user action): meanwhile every `abrir` of that
// path shares the held descriptor instead of opening the file again, the pages read are
// kept, and writes stay in them until they are flushed (see PaginasRetenidas and
// EntornoImagenes::vaciar); every read returns what was written. Holds nest (an inner one
// on a held path only counts); one taken on an image that cannot be opened holds nothing,
// and `abrir` then fails as it would have. An image is not created anew while it is held.
//
// When the last hold on a path ends its pending writes are flushed. A failure then is
// damage like any other: the destructor throws DiscoDanado, unless an exception is
// already travelling through it (a damage or the end of the input is then being dealt
// with and the flush is only attempted). Throwing from the end of the hold's scope is
// what makes every holding scope report a late failure without its own code: a scope
// cannot forget to flush.
class Retencion {
 public:
  Retencion() = default;
  Retencion(EntornoImagenes& entorno, std::string ruta);
  Retencion(Retencion&& otra) noexcept;
  Retencion& operator=(Retencion&&) = delete;
  ~Retencion() noexcept(false);

 private:
  EntornoImagenes* entorno_ = nullptr;
  std::string ruta_;
  int excepciones_ = 0;  // exceptions travelling when the hold was taken
};

class EntornoImagenes {
 public:
  virtual ~EntornoImagenes() = default;
  // Opens an existing image (a regular file, never through a symbolic link) for reading
  // and writing, sharing the open one while the path is held; nullptr, with the reason
  // in `estado`, when it cannot be opened.
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado);
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta) {
    Apertura estado = Apertura::kAbierta;
    return abrir(ruta, estado);
  }
  // Holds the image at `ruta` open for the length of a user action (see Retencion).
  [[nodiscard]] Retencion retener(const std::string& ruta) { return Retencion(*this, ruta); }
  // Opens an existing image for reading only, sharing it with other readers but not
  // with a process that holds it exclusively; nullptr, with the reason in `estado`,
  // when it cannot be. A held path's pending writes are flushed first. By default it is
  // `abrir`.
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
  // Writes out the pending writes of every held image. Throws DiscoDanado when one
  // fails; the rest of that image's writes are then dropped, and no more reach it
  // during the hold. Console output and input run it first (see Contexto).
  void vaciar() {
    if (pendiente_) vaciar_retenidas();
  }

 protected:
  // Opens the image anew, as `abrir` does when the path is not held.
  virtual std::unique_ptr<ArchivoImagen> abrir_nueva(const std::string& ruta, Apertura& estado) = 0;

 private:
  friend class Retencion;
  struct Retenida {
    std::shared_ptr<PaginasRetenidas> archivo;
    int cuenta = 0;
  };
  std::map<std::string, Retenida> retenidas_;
  void vaciar_retenidas();
  std::shared_ptr<PaginasRetenidas> libre_;  // the pages of the last hold, for the next
  bool pendiente_ = false;                   // a held image may have pending writes

 public:
  // A new, empty temporary file in the folder of the report path `ruta`, that takes its
  // place when published (see ArchivoReporte); nullptr when it cannot be created. By
  // default a real file, created with O_EXCL and O_NOFOLLOW (mode 0666 before the umask),
  // whatever environment holds the images.
  virtual std::unique_ptr<ArchivoReporte> crear_reporte(const std::string& ruta);
};

// Real files, on a descriptor: read through a shared mapping of the file (the kernel's
// own pages of it, so a read always returns what the file holds now, whoever wrote it;
// pread where it cannot be mapped), and written as a copy into that mapping where
// escritura_en_mapa_segura allows it, else (and for large writes) with pwrite. Holds are
// flock(2) locks, so they are seen by every process that opens the same disk.
class EntornoPosix : public EntornoImagenes {
 public:
  // A regular file (never through a symbolic link) opened read-only under a
  // non-blocking shared flock(2), held while it is open: kEnUso when another process
  // holds the exclusive lock (a file system without locks cannot tell, and the image is
  // then read unguarded).
  std::unique_ptr<ArchivoImagen> abrir_lectura(const std::string& ruta, Apertura& estado) override;
  bool crear(const std::string& ruta, std::uint64_t tamano) override;
  bool existe(const std::string& ruta) const override;
  Reserva reservar(const std::string& ruta) override;

 protected:
  // The descriptor of the last image opened stays open and serves the next opening of
  // the same path while the path itself (not a link there) still names the same regular
  // file, with the same size, mode and allocated blocks (one lstat instead of an open,
  // an fstat and a close per user action). kNoEscribible when the file opens for reading
  // only (its mode, an immutable flag, a read-only file system).
  std::unique_ptr<ArchivoImagen> abrir_nueva(const std::string& ruta, Apertura& estado) override;

 private:
  struct Abierta;
  std::shared_ptr<Abierta> ultima_;
};

// True when writes to the open regular file `fd` may go through a shared writable
// mapping of it: every byte of the file already has its space (the file has no holes)
// and its file system overwrites a file in place (ext2/3/4, XFS, tmpfs). Elsewhere a
// write through a mapping may need space that is not there, and that kills the process
// (SIGBUS) where pwrite would have failed and been reported.
bool escritura_en_mapa_segura(int fd);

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
