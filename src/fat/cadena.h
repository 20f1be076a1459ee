// The chain of data records that holds a file's content: following one, and laying out
// the records an operation frees and writes so that it can check all before it writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fat/particion.h"

namespace tovarn::fat_interno {

inline constexpr long long kFatPorRegistro = 51;

struct CadenaFat {
  std::vector<long long> registros;  // in chain order
  std::string contenido;
};

// The data records the chains of one operation have met: a short list while they are
// few, a map of the whole region once they are many, so that following a short chain
// costs nothing that grows with the region.
class RegistrosVistos {
 public:
  explicit RegistrosVistos(long long n) : n_(n) {}
  // Notes record k (1..n); false when it was noted before.
  bool anotar(long long k);

 private:
  static constexpr std::size_t kPocos = 64;
  long long n_;
  std::vector<long long> pocos_;
  std::vector<bool> mapa_;  // n + 1 entries once in use
};

// Follows the chain from `primero`. Every link is checked against the data region, and
// a record met twice (a loop, or with a shared `vistos` a record another chain already
// holds) throws DiscoDanado. With `en_uso`, a free record in the chain is damage too:
// freeing it would leave the counters wrong.
CadenaFat seguir_cadena(LectorRegion& datos, long long primero, bool en_uso,
                        RegistrosVistos& vistos);
CadenaFat seguir_cadena(LectorRegion& datos, long long primero, bool en_uso);

// Stores `contenido` (up to getsize) as a chain from `primero`, which must be free once
// `cambios` apply, continuing in the lowest free records: the first 51 characters in
// `primero`, each further 51 in the next record. Writes those records and the records
// `cambios` frees that the chain does not take again, and sets the boot's data counters
// and `siguiente_bloque_libre` (the caller writes the boot). Everything is checked
// first: DiscoDanado, with nothing written, when the region cannot hold the content.
void escribir_contenido(ParticionFat& p, std::string_view contenido, long long primero,
                        Cambios cambios);

// Frees the given data records (all in use, as seguir_cadena with `en_uso` found them):
// writes them free and sets the boot's data counters and next-free field.
void liberar_datos(ParticionFat& p, std::vector<long long> registros);

}  // namespace tovarn::fat_interno
