// The program's entry, the main menu and the disk store.
#pragma once

#include <istream>
#include <ostream>

#include "menus/contexto.h"

namespace tovarn {

// The whole run on the given streams; returns the exit status. `terminal` says that the
// input is an interactive terminal on descriptor 0.
int programa(int argc, char** argv, std::istream& entrada, std::ostream& salida, bool terminal);

// The main menu; returns when the user chooses "3. Salir".
void menu_principal(Contexto& ctx);
// The creation dialogue (menus/almacen.cpp): a name of 1 to 50 bytes without "/", not
// "." or ".."; the replace question when the name is taken (a disk open elsewhere is
// not replaced); a size from 4 to 128, a multiple of 4. Leaves sistema/NAME of exactly
// size x 2^20 bytes, the header first and zeros elsewhere, or reports that it could not.
void crear_disco(Contexto& ctx);
// The list of the store's entries in directory order; opens the disk menu of the one
// chosen and lists again afterwards. Returns on "Regresar" or when the store is empty.
void listar_discos(Contexto& ctx);

}  // namespace tovarn
