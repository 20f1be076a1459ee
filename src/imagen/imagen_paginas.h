// The pages of a held image: reads served from memory, writes kept until flushed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imagen/imagen.h"

namespace tovarn {

// Wraps the open image of a hold (one user action). Reads are served from kept pages
// (1024 pages in sets of 16, the least recently used evicted first), and a read that
// misses loads the pages it needs, and only those, with one call. Writes only
// change the kept pages and are written out later by `vaciar`, merged into as few calls
// as possible; a read that must go to the file, a large write and zeroing flush first,
// so the file never sees a write out of its turn with respect to them.
//
// A write that fails (now or while flushing) drops every pending write, forgets every
// kept page and makes every later write fail without reaching the file: nothing is
// written after a failed write. After `soltar` every access goes straight to the file.
//
// An image whose bytes are plain memory (ArchivoImagen::en_memoria, a writable mapping
// of the file) keeps no pages: every read and write goes straight to it, in its turn,
// and only the rule of the failed write applies.
class PaginasRetenidas : public ArchivoImagen {
 public:
  static constexpr std::size_t kPagina = 4096;
  static constexpr std::size_t kVias = 16;  // pages a set can keep
  static constexpr int kBitsConjunto = 6;
  static constexpr std::size_t kConjuntos = std::size_t{1} << kBitsConjunto;  // 1024 pages, 4 MiB
  static constexpr std::size_t kRanuras = kVias * kConjuntos;
  static constexpr std::size_t kMemoria = kRanuras * kPagina;
  // A flush joins the dirty bytes of two neighbouring pages into one write when at most
  // this many known, unchanged bytes lie between them: writing a few bytes again is
  // cheaper than another call, but whole pages again would multiply what is written.
  static constexpr std::size_t kHueco = 512;
  // Larger transfers go to the file (after a flush) rather than through the pages.
  static constexpr std::size_t kGrande = 256 * 1024;

  // `aviso`, when given, is set whenever a write is left pending. The page memory is
  // taken at the first use.
  explicit PaginasRetenidas(std::unique_ptr<ArchivoImagen> base, bool* aviso = nullptr);

  std::uint64_t tamano() const override { return tamano_; }
  // A read that needs the file throws DiscoDanado when the flush before it fails.
  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override;
  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override;
  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override;
  // The file's own view, after the pending writes are flushed (so that it shows them).
  bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) override;

  // Writes out every pending write, in offset order, touching ranges in one call.
  // Throws DiscoDanado("fallo de escritura en el byte N") when one fails.
  void vaciar();
  bool pendiente() const { return !orden_.empty(); }
  // Ends the keeping: pending writes not yet written are dropped and every page is
  // forgotten (at once, whatever was kept).
  void soltar();
  // Keeps the pages of another opened image (or the same one again) from now on, with
  // the memory already taken; as if newly made over `base`. nullptr closes the image.
  void retomar(std::unique_ptr<ArchivoImagen> base, bool* aviso);

 private:
  // One kept page: the bytes [desde, hasta) are known (the whole page once read), and
  // [sucio_desde, sucio_hasta) inside them are still to be written.
  struct Ranura {
    std::uint64_t clave = 0;  // the round it was kept in, then the page's number plus one
    std::uint64_t uso = 0;    // when it was last used, for choosing what to evict
    std::uint16_t desde = 0;
    std::uint16_t hasta = 0;
    std::uint16_t sucio_desde = 0;
    std::uint16_t sucio_hasta = 0;
    std::uint64_t pagina() const { return (clave & ((std::uint64_t{1} << kBitsClave) - 1)) - 1; }
    bool sucia() const { return sucio_desde < sucio_hasta; }
  };

  static constexpr int kBitsClave = 44;  // page numbers of images up to 64 PiB
  std::uint64_t clave_de(std::uint64_t pagina) const {
    return vuelta_ << kBitsClave | (pagina + 1);
  }
  // A slot keeps a page of this round; the others are free.
  bool vigente(const Ranura& r) const { return r.clave >> kBitsClave == vuelta_; }
  std::size_t largo(std::uint64_t pagina) const;
  unsigned char* datos(std::size_t ranura);
  static std::size_t conjunto(std::uint64_t pagina);
  Ranura* buscar(std::uint64_t pagina);
  // A free slot for the page in its set: an empty one, else the least recently used
  // clean one; when every one is dirty, everything is flushed first.
  std::size_t elegir(std::uint64_t pagina);
  // Flushes, then loads with one read the pages from `primera` up to `ultima` (at most
  // kVias of them). No page around them comes along: a real image is read through a
  // mapping, where that would only copy bytes no one asked for.
  bool cargar(std::uint64_t primera, std::uint64_t ultima);
  void escribir_en(Ranura& r, std::size_t desde, const unsigned char* origen, std::size_t k,
                   std::size_t indice);
  // True when the flush may write from `r` to `s` (the next dirty page) in one call.
  bool unibles(const Ranura& r, const Ranura& s);
  void olvidar(std::uint64_t offset, std::uint64_t n);
  void olvidar_todo();
  // The write failed: nothing more is written.
  bool fallar();

  std::unique_ptr<ArchivoImagen> base_;
  std::uint64_t tamano_;
  std::unique_ptr<unsigned char[]> memoria_;
  std::array<Ranura, kRanuras> ranuras_{};
  std::uint64_t vuelta_ = 1;  // the round of the pages kept now
  std::size_t ultima_ = 0;    // the slot found last, looked at first
  std::uint64_t reloj_ = 0;
  bool* aviso_;
  bool fallida_ = false;
  bool suelta_ = false;
  bool directo_ = false;            // the image is memory: nothing is kept
  std::vector<std::size_t> orden_;  // the dirty slots
  std::vector<Trozo> trozos_;       // scratch of `vaciar` and `cargar`
};

}  // namespace tovarn
