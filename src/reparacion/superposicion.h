// An image laid over a disk's open image: reads see the disk as it stands plus what was
// written over it, writes stay in memory. A repair is worked out whole on it, checked,
// and only then written to the disk (or dropped, leaving the disk as it was).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imagen/imagen.h"

namespace tovarn {

// An environment that holds one image, `ruta`, laid over `base` (which must outlive
// it). Every opening of `ruta` through it (a DiscoAbierto, the verifier) shares the same
// written pages; holds are always granted, and nothing can be created.
class EntornoSuperpuesto : public EntornoImagenes {
 public:
  EntornoSuperpuesto(Imagen& base, std::string ruta);

  bool crear(const std::string&, std::uint64_t) override { return false; }
  bool existe(const std::string& ruta) const override { return ruta == ruta_; }
  Reserva reservar(const std::string& ruta) override;

  // The bytes written over the base that differ from it, as runs (offset, bytes) in
  // offset order; a write that leaves a byte as the base holds it leaves no run, and two
  // changes at most kHueco bytes apart are one run (with the bytes between, unchanged).
  std::vector<std::pair<long long, std::vector<unsigned char>>> escritos() const;

  // Writes what differs into `destino` (the disk's image): first every run outside
  // `ultimos`, then the parts of the ranges (offset, length) of `ultimos`, each in the
  // order given, so that the disk receives them last and in that order.
  void volcar(Imagen& destino, const std::vector<std::pair<long long, long long>>& ultimos) const;

  // The bytes of the image as laid over, as the files it opens read and write them.
  void leer(std::uint64_t offset, unsigned char* destino, std::size_t n);
  void escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n);
  // As ArchivoImagen's: the base's own views and stretches where nothing was written
  // over, a written page seen in place where the bytes lie inside it (else nullptr: the
  // caller reads a copy), and every written page counted as data.
  const unsigned char* ver(std::uint64_t offset, std::size_t n);
  void soltar_vista(std::uint64_t offset, std::size_t n);
  void anticipar(std::uint64_t offset, std::size_t n);
  ArchivoImagen::Tramo con_datos(std::uint64_t offset);
  std::uint64_t tamano() const { return base_.tamano(); }

  using EntornoImagenes::abrir;
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado) override;

 private:
  static constexpr std::uint64_t kPagina = 4096;
  // A journal record's size and more: a record changed in several places goes out in
  // one write, as the file systems write a record.
  static constexpr std::uint64_t kHueco = 2048;
  struct Pagina {
    std::vector<unsigned char> datos;  // the page as laid over
    std::vector<unsigned char> base;   // the page as the base holds it
  };
  Pagina& pagina(std::uint64_t numero);

  Imagen& base_;
  std::string ruta_;
  std::map<std::uint64_t, Pagina> paginas_;
};

}  // namespace tovarn
