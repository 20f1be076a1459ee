// Finding entries in a FAT table: the folder an entry belongs to, an entry by name.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "fat/particion.h"

namespace tovarn::fat_interno {

// The entry is one of folder (nivel, padre): exactly that depth, exactly that parent name.
// The byte comparisons come before the number parse: they turn most entries away.
inline bool es_de_carpeta(std::span<const unsigned char> t, long long nivel,
                          std::string_view padre) {
  return texto_es(t, Tabla::padre, padre) && leer_numero_campo(t, Tabla::nivel) == nivel;
}
inline bool es_de_carpeta(const VistaTabla& t, long long nivel, std::string_view padre) {
  return es_de_carpeta(t.bytes, nivel, padre);
}

// The entry is the one of folder (nivel, padre) called `nombre`: es_en_carpeta with both
// texts prepared once for a scan.
class EnCarpeta {
 public:
  EnCarpeta(long long nivel, std::string_view padre, std::string_view nombre)
      : nivel_(nivel), padre_(Tabla::padre, padre), nombre_(Tabla::nombre, nombre) {}
  bool operator()(std::span<const unsigned char> t) const {
    return nombre_.en(t) && padre_.en(t) && leer_numero_campo(t, Tabla::nivel) == nivel_;
  }

 private:
  long long nivel_;
  TextoBuscado padre_;
  TextoBuscado nombre_;
};

struct EntradaFat {
  long long numero;
  Tabla tabla;
};

// The first entry of folder (nivel, padre) called `nombre`, of either kind.
std::optional<EntradaFat> buscar_en_carpeta(ParticionFat& p, long long nivel,
                                            std::string_view padre, std::string_view nombre);

// The file a file view shows: the first used entry of depth `nivel_vista` - 1 called
// `nombre` whose content starts at `primer_bloque`.
std::optional<EntradaFat> buscar_archivo(ParticionFat& p, long long nivel_vista,
                                         std::string_view nombre, long long primer_bloque);

}  // namespace tovarn::fat_interno
