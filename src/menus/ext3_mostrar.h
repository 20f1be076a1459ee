// Showing single EXT3 inodes and blocks, as the navigator's displays show them.
#pragma once

#include "consola/consola.h"
#include "ext3/cadena.h"
#include "registros/ext3.h"

namespace tovarn {

// The block's number, state and data (line ends shown as "/#"), between empty lines.
void EXT3_bloque_mostrar_informacion(Consola& consola, long long numero, const Bloque& bloque);
// Every field of the inode, one per line, between empty lines.
void EXT3_inodo_mostrar_informacion(Consola& consola, const Inodo& inodo);
// A content walk that shows each block and each continuation inode as it reads them.
VisorCadena visor_en_consola(Consola& consola);

}  // namespace tovarn
