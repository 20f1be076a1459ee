// The program's entry, the main menu and the disk store.
#pragma once

#include <istream>
#include <ostream>

#include "shell/contexto.h"

namespace tovarn {

// The whole run on the given streams; returns the exit status. `terminal` says that the
// input is an interactive terminal on descriptor 0.
int programa(int argc, char** argv, std::istream& entrada, std::ostream& salida, bool terminal);

void menu_principal(Contexto& ctx);
void crear_disco(Contexto& ctx);
void listar_discos(Contexto& ctx);

}  // namespace tovarn
