// The verifier's findings on the picture: the records, regions and entries each names.
#pragma once

#include "mapa/modelo.h"

namespace tovarn::mapa {

// Reads each of `m.hallazgos` as the verifier words it ("EXT3: el inodo 5 ...", "FAT: la
// tabla 3 ...", "Bitacora FAT: la ranura 2 ...", "Cabecera: ...", "Espejo: el archivo
// /docs/a ...") and marks what it names: the records (numbers after "inodo", "bloque",
// "tabla", "registro de datos", "ranura", "continuacion"), the regions ("superbloque",
// "mapa de inodos", "boot", ...) and the entries whose path it quotes. A record marked
// gets the line added to its hover text. Numbers outside their region mark nothing.
void marcar_hallazgos(Modelo& m);

}  // namespace tovarn::mapa
