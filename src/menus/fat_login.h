// The FAT login: user and password of a protected partition.
#pragma once

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// Runs the login dialogue for the selected FAT partition and sets `login` to 1 when
// the partition is unprotected or the user authenticates. Never sets it to 0.
void FATlogin(Contexto& ctx, int selector, const Disco& disco);
// "Probar de nuevo?": returns 1 for 2 (No), `valor` for 1 (Si).
int probardenuevo(Contexto& ctx, int valor);

}  // namespace tovarn
