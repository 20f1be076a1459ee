// Writing a report's file: a new temporary file beside its path, put in place when whole.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "imagen/imagen.h"

namespace tovarn {

// Has `contenido` write the report into a new temporary file beside `ruta`, made through
// `entorno`, which then takes the path's place (replacing an earlier report of the same
// name). True when it did; false when the file could not be created, written whole or
// put in place (the path is a symbolic link, or a folder), and then an earlier report at
// the path stays as it was. When `contenido` throws, the temporary file is removed and
// the exception goes on.
bool escribir_reporte(EntornoImagenes& entorno, const std::string& ruta,
                      const std::function<void(std::ostream&)>& contenido);

}  // namespace tovarn
