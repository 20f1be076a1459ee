// What both navigators show alike: the option groups under a folder's entries and the
// file view.
#pragma once

#include <string_view>

#include "shell/consola.h"

namespace tovarn {

// Prints the "Directorios" and "Archivos" groups, numbered from `f` (Crear directorio)
// to f + 7 (Buscar archivo); each navigator adds its own groups after them.
void imprimir_opciones_navegador(Consola& c, int f);

// The file view: the content between dashed lines, then 1 (Editar) and 2 (Regresar).
// True when the user chose to edit; after 2 it has printed "Regresando...".
bool vista_de_archivo(Consola& c, std::string_view contenido);

}  // namespace tovarn
