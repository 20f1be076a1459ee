// The free map of an EXT3 partition: the superblock and both bitmaps, read in one run
// from the partition start, changed in memory and written back in one go.
//
// Allocation takes the lowest free number; the free counters move by one per number
// taken or released and the next-free fields are recomputed as the lowest free number
// (0 when none) when the map is written. Taking a number in use, or releasing a free
// one, is damage: the records that lead to it contradict the bitmaps.
#pragma once

#include <cstddef>
#include <vector>

#include "ext3/particion.h"

namespace tovarn {

class MapaLibre {
 public:
  explicit MapaLibre(ParticionExt3& particion);

  const Superbloque& superbloque() const { return superbloque_; }
  bool inodo_usado(long long k) const;
  bool bloque_usado(long long k) const;
  // Free entries counted in the bitmaps.
  long long inodos_libres() const;
  long long bloques_libres() const;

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

  // Writes the superblock and the bitmap bytes that changed.
  void escribir(ParticionExt3& particion);

 private:
  std::size_t indice_inodo(long long k) const;
  std::size_t indice_bloque(long long k) const;
  void marcar(std::size_t i, unsigned char valor);
  long long menor_libre(std::size_t desde) const;
  long long siguiente(const Campo& campo, std::size_t desde, const char* que) const;

  long long n_;
  Superbloque superbloque_;
  std::vector<unsigned char> mapas_;  // inode bitmap, then block bitmap
  long long tomados_inodos_ = 0;
  long long tomados_bloques_ = 0;
  std::size_t sucio_desde_;
  std::size_t sucio_hasta_ = 0;
};

}  // namespace tovarn
