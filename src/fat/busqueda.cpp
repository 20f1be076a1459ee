// Table lookups shared by the entry operations, the edit and the room checks.
#include "fat/busqueda.h"

namespace tovarn::fat_interno {

// Both lookups scan the table and keep the first match in scan order, copied out with its record
// number; no match gives nullopt. One identifies an entry by folder and name, the other by name,
// depth and first block.
std::optional<EntradaFat> buscar_en_carpeta(ParticionFat& p, long long nivel,
                                            std::string_view padre, std::string_view nombre) {
  std::optional<EntradaFat> hallada;
  const EnCarpeta buscada(nivel, padre, nombre);
  recorrer_tabla(p, [&](long long k, const VistaTabla& t) {
    if (buscada(t.bytes)) {
      hallada = EntradaFat{k, t.copia()};
    }
    // False ends the scan, so later duplicates are not looked at.
    return !hallada;
  });
  return hallada;
}

std::optional<EntradaFat> buscar_archivo(ParticionFat& p, long long nivel_vista,
                                         std::string_view nombre, long long primer_bloque) {
  std::optional<EntradaFat> hallada;
  const TextoBuscado buscado(Tabla::nombre, nombre);
  recorrer_tabla(p, [&](long long k, const VistaTabla& t) {
    // The entry lies one level above its view: a view at depth 3 matches entries whose level is 2.
    if (buscado.en(t.bytes) && t.numero(Tabla::nivel) == nivel_vista - 1 &&
        t.numero(Tabla::primer_bloque) == primer_bloque) {
      hallada = EntradaFat{k, t.copia()};
    }
    return !hallada;
  });
  return hallada;
}

}  // namespace tovarn::fat_interno
