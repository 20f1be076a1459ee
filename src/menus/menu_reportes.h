// The reports menu: the check of "reporte/", the FAT login before the FAT reports, and
// the lines that tell the person where each report is, or that it could not be made.
#pragma once

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// The reports menu (disk menu option 6). A FAT partition asks for its login first
// while `login` is 0, and leaving its menu sets `login` back to 0. After each report
// it prints where the report is ("Reporte creado en:", the path between dashed lines,
// "Presione una tecla para continuar..."), or, when the report was refused, only
// "Error: no se pudo crear el reporte %s\n" with its path; then it waits for a key. A
// damaged image throws DiscoDanado before anything is printed about the report.
void reportes(Contexto& ctx, const Disco& disco);

// Makes sure "reporte/" exists (at most five tries, "no" after each). When it cannot
// be made, prints a line end and "No se pudo crear el directorio reporte/" and
// returns false.
bool inicializacion_reporte(Contexto& ctx);

}  // namespace tovarn
