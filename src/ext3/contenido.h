// A folder's entry as the navigator picks it, and showing single inodes and blocks.
#pragma once

#include <string>
#include <string_view>

#include "consola/consola.h"
#include "registros/ext3.h"

namespace tovarn {

// The entry picked from line k of a folder content.
struct Seleccion {
  Inodo inodo;
  std::string nombre;
};

void EXT3_bloque_mostrar_informacion(Consola& consola, long long numero, const Bloque& bloque);
void EXT3_inodo_mostrar_informacion(Consola& consola, const Inodo& inodo);

}  // namespace tovarn
