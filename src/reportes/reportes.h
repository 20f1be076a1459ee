// The reports menu and the report files under "reporte/".
//
// Every report concerns the active partition and is written straight into its own
// file, "reporte/" + "EXT3" or "FAT" + disk name + "_" + report name + "_" + date +
// ".txt"; the program's standard output is never redirected. A report is written
// whole into a new temporary file in "reporte/" before it takes its path's place, so
// a report of the same kind in the same minute replaces the first, and one that cannot
// be written whole leaves the earlier one as it was. A path that is a symbolic link is
// refused; "reporte/" itself may be one.
#pragma once

#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// The reports menu (disk menu option 6). A FAT partition asks for its login first
// while `login` is 0, and leaving its menu sets `login` back to 0.
void reportes(Contexto& ctx, const Disco& disco);

// directorio_reporte <- the path of report `nombre` of the disk, from the boot record's
// file system and the current report date.
void set_disco_reporte(Contexto& ctx, std::string_view nombre, const Disco& disco);

// Makes sure "reporte/" exists (at most five tries, "no" after each). When it cannot
// be made, prints a line end and "No se pudo crear el directorio reporte/" and
// returns false.
bool inicializacion_reporte(Contexto& ctx);

// The four reports. A damaged image throws DiscoDanado before anything is printed
// about the report, and leaves what lay at the report's path as it was.
void EXT3_reporte_inodos(Contexto& ctx, const Disco& disco);
void EXT3_reporte_bloques(Contexto& ctx, const Disco& disco);
void FAT_reporte_datos(Contexto& ctx, const Disco& disco);
void Bitacora_reporte(Contexto& ctx, const Disco& disco);

}  // namespace tovarn
