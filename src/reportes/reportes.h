// The report files under "reporte/": each report's content, read from the disk's image,
// its path, and its writing. Nothing here talks to the person: a report returns what
// became of it, and the reports menu tells the person.
//
// Every report concerns the active partition and is written straight into its own
// file, "reporte/" + "EXT3" or "FAT" + disk name + "_" + report name + "_" + date +
// ".txt"; the program's standard output is never redirected. A report is written
// whole into a new temporary file in "reporte/" before it takes its path's place, so
// a report of the same kind in the same minute replaces the first, and one that cannot
// be written whole leaves the earlier one as it was. A path that is a symbolic link is
// refused; "reporte/" itself may be one.
#pragma once

#include <string>
#include <string_view>

#include "disco/almacen.h"
#include "disco/disco_abierto.h"
#include "imagen/imagen.h"

namespace tovarn {

// What became of one report: written whole and put in place at `ruta`, or refused
// there (its file could not be created, written whole or put in place: a full file
// system, a symbolic link or a folder at the path), an earlier report at the path then
// staying as it was.
struct ResultadoReporte {
  std::string ruta;
  bool escrito;
};

// The path of report `nombre` of the open disk made at report date `fecha`
// ("%d_%m_%y-%H_%M"): "reporte/", then "EXT3" when the disk's boot record names EXT3
// and "FAT" otherwise, the disk's name, "_", `nombre`, "_", `fecha` and ".txt".
std::string ruta_reporte(DiscoAbierto& disco, std::string_view nombre, std::string_view fecha);

// The four reports of the active partition of the open disk at report date `fecha`,
// their files made through `entorno`. A damaged image throws DiscoDanado (the temporary
// file, when one was made, is removed) and leaves what lay at the report's path as it
// was.
ResultadoReporte EXT3_reporte_inodos(DiscoAbierto& disco, EntornoImagenes& entorno,
                                     std::string_view fecha);
ResultadoReporte EXT3_reporte_bloques(DiscoAbierto& disco, EntornoImagenes& entorno,
                                      std::string_view fecha);
ResultadoReporte FAT_reporte_datos(DiscoAbierto& disco, EntornoImagenes& entorno,
                                   std::string_view fecha);
ResultadoReporte Bitacora_reporte(DiscoAbierto& disco, EntornoImagenes& entorno,
                                  std::string_view fecha);

}  // namespace tovarn
