// Reading contents back from blocks and continuation inodes, picking a folder's entry,
// and showing single inodes and blocks.
#pragma once

#include <string>
#include <string_view>

#include "registros/ext3.h"
#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// The entry picked from line k of a folder content.
struct Seleccion {
  Inodo inodo;
  std::string nombre;
};

std::string cargarinformacion(std::string_view primero, std::string_view segundo);

// The prefix followed by the inode's whole content (its pieces, then its continuation
// chain). Every block and continuation number is checked before it is followed; a
// chain that loops is damage (DiscoDanado).
std::string EXT3loaddata(Contexto& ctx, std::string_view prefijo, int selector, const Disco& disco,
                         const Inodo& inodo);
// The same, showing every block and continuation inode as it is read.
std::string EXT3loaddata_ruta_bloques(Contexto& ctx, std::string_view prefijo, int selector,
                                      const Disco& disco, const Inodo& inodo);
// Line `linea` (from 1) of the folder's content: its name and the inode it names.
// A line beyond the last, or a malformed line, is damage.
Seleccion EXT3get_inodo_from_seleccion(Contexto& ctx, int linea, int selector, const Inodo& carpeta,
                                       const Disco& disco);

void EXT3_bloque_mostrar_informacion(Contexto& ctx, long long numero, const Bloque& bloque);
void EXT3_inodo_mostrar_informacion(Contexto& ctx, const Inodo& inodo);

}  // namespace tovarn
