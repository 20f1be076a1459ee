// The frame common to the four reports: the file's path, its creation, the lines that
// tell the user where it is, and the pause.
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

#include "shell/contexto.h"
#include "shell/disco.h"

namespace tovarn {

// Sets the report's path, creates the file anew and, when that worked, prints where it
// is, has `contenido` write the report into it and waits for a key. A file that cannot
// be created prints only "Error: no se pudo crear el reporte %s\n" and the pause. When
// `contenido` throws, the unfinished file is removed and the exception goes on.
void escribir_reporte(Contexto& ctx, const Disco& disco, std::string_view nombre,
                      const std::function<void(std::ostream&)>& contenido);

}  // namespace tovarn
