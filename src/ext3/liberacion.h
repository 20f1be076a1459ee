// Releasing an inode with everything stored under it: for a folder, every file and
// folder listed in it first, depth first. The release is planned whole (every number
// checked, every inode and block found in use exactly once) before anything is written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ext3/cambio.h"

namespace tovarn {

struct PlanLiberacion {
  // One released item: the part of its path it adds to its folder's path.
  struct Item {
    std::size_t padre;  // index of its folder's item; kRaiz for the item asked for
    std::string tramo;
  };
  static constexpr std::size_t kRaiz = static_cast<std::size_t>(-1);

  std::vector<Item> items;                // in the order found
  std::vector<std::size_t> orden;         // item indices, every item after everything in it
                                          // (the release order)
  std::vector<long long> inodos;          // the items' own inodes (records kept)
  std::vector<long long> continuaciones;  // rewritten in the free form
  std::vector<long long> bloques;

  // The printed path of item i.
  std::string ruta(std::size_t i) const;
};

// Walks the tree below `inodo` on the open partition. An entry that names an inode met
// before (the folder itself, an ancestor, another entry's inode), or any number out of
// its region or not in use, throws DiscoDanado.
PlanLiberacion planear_liberacion(ParticionExt3& particion, std::string_view path, long long inodo);

// Releases what the plan names in the change: blocks written free, continuations in
// the free form, every bitmap entry cleared.
void aplicar_liberacion(Cambio& cambio, const PlanLiberacion& plan);

}  // namespace tovarn
