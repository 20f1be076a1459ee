// Adding an entry to one EXT3 folder as the steps of one user action: the name check,
// the room check and the change, on one open partition, the folder's content read once
// for all of them. Each step does exactly what its one-call counterpart does
// (EXT3repetido_carpeta_folder, EXT3hay_espacio_crear, EXT3_crear_carpeta,
// EXT3_crear_archivo); between the steps nothing but the journal may be written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ext3/particion.h"

namespace tovarn {

class AltaExt3 {
 public:
  AltaExt3(Contexto& ctx, long long carpeta, int selector, const Disco& disco);

  int repetido(std::string_view nombre);
  bool hay_espacio(std::string_view nombre, bool es_carpeta, long long longitud);
  void crear_carpeta(std::string_view nombre);
  void crear_archivo(std::string_view nombre, std::string_view contenido);

 private:
  // The folder's content, walked (and checked) on first need.
  const std::string& contenido();

  ParticionExt3 particion_;
  long long carpeta_;
  std::optional<std::string> contenido_;
};

}  // namespace tovarn
