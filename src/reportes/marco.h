// The frame common to the four reports: the file's path, its writing, the lines that
// tell the user where it is, and the pause.
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// Sets the report's path and has `contenido` write the report into a new temporary
// file beside it, which then takes the path's place (replacing an earlier report of
// the same name). Only then does it print where the report is, and wait for a key.
// When the file cannot be created, written whole or put in place (the path is a
// symbolic link, or a folder), it prints only "Error: no se pudo crear el reporte %s\n"
// and the pause, and an earlier report at the path stays as it was. When `contenido`
// throws, nothing is printed, the temporary file is removed and the exception goes on.
void escribir_reporte(Contexto& ctx, const Disco& disco, std::string_view nombre,
                      const std::function<void(std::ostream&)>& contenido);

}  // namespace tovarn
