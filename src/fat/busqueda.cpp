// Table lookups shared by the entry operations, the edit and the room checks.
#include "fat/busqueda.h"

namespace tovarn::fat_interno {

// The byte comparisons come before the number parse: they turn most entries away.
bool es_de_carpeta(const Tabla& t, long long nivel, std::string_view padre) {
  return texto_es(t.bytes, Tabla::padre, padre) && t.numero(Tabla::nivel) == nivel;
}

bool es_en_carpeta(const Tabla& t, long long nivel, std::string_view padre,
                   std::string_view nombre) {
  return texto_es(t.bytes, Tabla::nombre, nombre) && es_de_carpeta(t, nivel, padre);
}

std::optional<EntradaFat> buscar_en_carpeta(ParticionFat& p, long long nivel,
                                            std::string_view padre, std::string_view nombre) {
  std::optional<EntradaFat> hallada;
  recorrer_tabla(p, [&](long long k, const Tabla& t) {
    if (es_en_carpeta(t, nivel, padre, nombre)) {
      hallada = EntradaFat{k, t};
    }
    return !hallada;
  });
  return hallada;
}

std::optional<EntradaFat> buscar_archivo(ParticionFat& p, long long nivel_vista,
                                         std::string_view nombre, long long primer_bloque) {
  std::optional<EntradaFat> hallada;
  recorrer_tabla(p, [&](long long k, const Tabla& t) {
    if (texto_es(t.bytes, Tabla::nombre, nombre) && t.numero(Tabla::nivel) == nivel_vista - 1 &&
        t.numero(Tabla::primer_bloque) == primer_bloque) {
      hallada = EntradaFat{k, t};
    }
    return !hallada;
  });
  return hallada;
}

}  // namespace tovarn::fat_interno
