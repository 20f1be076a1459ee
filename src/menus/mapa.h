// The "--mapa NOMBRE" command: the picture of a disk written as a page under reporte/.
#pragma once

#include <string>

#include "consola/consola.h"
#include "imagen/imagen.h"

namespace tovarn {

// Draws disk `nombre` of the store through `entorno` and writes its page at
// reporte/NOMBRE_mapa.html (making reporte/ when it is missing), then prints the page's
// path; returns 0, findings or not. What --verificar cannot verify is refused with its
// message and status 2; a page that cannot be written prints "Error: no se pudo crear el
// reporte PATH" and returns 2; a reporte/ that cannot be made prints "No se pudo crear el
// directorio reporte/" and returns 2.
int mapa_en_consola(const std::string& nombre, Consola& consola, EntornoImagenes& entorno);
// The same on the real files of the working directory.
int mapa_en_consola(const std::string& nombre, Consola& consola);

}  // namespace tovarn
