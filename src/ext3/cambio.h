// One change to an EXT3 partition, held in memory until it is complete: the free map
// and the records it writes. Confirming writes the map first, then the blocks, then
// the inodes, each run of close records in one write (the records between written
// back as they stand); a record that already holds exactly its new bytes is not
// written again. A change that throws before it is
// confirmed has written nothing.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "ext3/mapa.h"
#include "ext3/particion.h"

namespace tovarn {

class Cambio {
 public:
  // Reads the free map; `fecha` is the date the change stamps.
  Cambio(ParticionExt3& particion, std::string_view fecha);

  ParticionExt3& particion() { return particion_; }
  MapaLibre& mapa() { return mapa_; }
  const std::string& fecha() const { return fecha_; }

  // True when this change already holds a record for the number.
  bool tiene_inodo(long long k) const { return inodos_.count(k) != 0; }
  bool tiene_bloque(long long k) const { return bloques_.count(k) != 0; }
  // A later record for the same number replaces an earlier one.
  void poner_inodo(long long k, const Inodo& inodo);
  void poner_bloque(long long k, const Bloque& bloque);

  // Releases storage: every block written free, every continuation inode rewritten in
  // the free form, their bitmap entries cleared.
  void liberar(const std::vector<long long>& bloques, const std::vector<long long>& continuaciones);

  void confirmar();

 private:
  ParticionExt3& particion_;
  MapaLibre mapa_;
  std::string fecha_;
  // The records' nodes come from one arena that lives as long as the change: a change
  // holds some tens of records, each made and dropped once, so none is freed on its own.
  std::array<std::byte, 16384> primer_tramo_;
  std::pmr::monotonic_buffer_resource arena_{primer_tramo_.data(), primer_tramo_.size()};
  std::pmr::map<long long, Inodo> inodos_{&arena_};
  std::pmr::map<long long, Bloque> bloques_{&arena_};
};

}  // namespace tovarn
