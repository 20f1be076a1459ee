// The free map of an EXT3 partition: the superblock and both bitmaps, read lazily from
// the partition start, changed in memory and written back in one go.
//
// Only the pieces a question needs are read: allocation takes the lowest free number,
// so the next-free questions read each bitmap from its start in growing runs until
// they meet a free entry, and room questions stop at the k-th free entry (reading both
// bitmaps whole when the map opens instead cost the long EXT3 session 146% more
// instructions under callgrind). The free counters move by one per number taken or
// released and the next-free fields are recomputed as the lowest free number (0 when
// none) when the map is written. Taking a number in use, or releasing a free one, is
// damage: the records that lead to it contradict the bitmaps.
//
// Nothing else may write the bitmaps while a map is alive: what it read stays valid.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "ext3/particion.h"

namespace tovarn {

class MapaLibre {
 public:
  explicit MapaLibre(ParticionExt3& particion);

  const Superbloque& superbloque() const { return superbloque_; }
  bool inodo_usado(long long k) const;
  bool bloque_usado(long long k) const;
  // True when the bitmaps hold at least k free entries (always for k <= 0).
  bool quedan_inodos(long long k) const;
  bool quedan_bloques(long long k) const;

  // The next-free fields as they stand: 0 when none is free, else a free number of the
  // region (anything else is damage).
  long long siguiente_inodo() const;
  long long siguiente_bloque() const;

  void tomar_inodo(long long k);
  void tomar_bloque(long long k);
  // The lowest free number, taken; none free throws DiscoDanado (callers check room
  // first, and number 0 is never a record).
  long long tomar_inodo_libre();
  long long tomar_bloque_libre();
  void liberar_inodo(long long k);
  void liberar_bloque(long long k);

  // Writes the superblock and the bitmap bytes that changed: one range per bitmap,
  // joined with its neighbour only when the two lie close together. A part that ends
  // as it was read (a superblock whose counters came back, a number released and taken
  // again) is not written.
  void escribir(ParticionExt3& particion);

 private:
  // A range of bitmap bytes changed since the last write, as indices into datos_.
  struct Sucio {
    std::size_t desde = 0;
    std::size_t hasta = 0;
    void marcar(std::size_t i);
  };

  std::size_t indice_inodo(long long k) const;
  std::size_t indice_bloque(long long k) const;
  unsigned char byte(std::size_t i) const;
  void cargar(std::size_t desde, std::size_t hasta) const;
  bool cargado(std::size_t desde, std::size_t hasta) const;
  void marcar(std::size_t i, unsigned char valor);
  template <class Ver>
  bool recorrer(std::size_t desde, Ver&& ver) const;
  long long menor_libre(std::size_t desde) const;
  bool quedan(std::size_t desde, long long k) const;
  long long siguiente(const Campo& campo, std::size_t desde, const char* que) const;
  bool cambia(const Sucio& s) const;

  Imagen& imagen_;
  long long inicio_;
  long long n_;
  std::size_t total_;  // superblock and both bitmaps
  // datos_[i] is partition byte i; a piece of it is valid once `trozos_` says so.
  mutable std::unique_ptr<unsigned char[]> datos_;
  mutable std::vector<char> trozos_;
  Superbloque superbloque_;
  long long tomados_inodos_ = 0;
  long long tomados_bloques_ = 0;
  Sucio sucio_inodos_;
  Sucio sucio_bloques_;
  // Each bitmap byte marked since the last write, with its value before that mark.
  std::vector<std::pair<std::size_t, unsigned char>> originales_;
};

// Whether inode k (checked against its region first) is marked in use, read as its one
// bitmap byte.
bool inodo_en_uso(ParticionExt3& particion, long long k);

}  // namespace tovarn
