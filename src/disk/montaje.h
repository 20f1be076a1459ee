// Mounting the active partition: stamps, login, navigator, unmount.
#pragma once

#include "shell/contexto.h"
#include "shell/disco.h"

namespace tovarn {

void montar_particion(Contexto& ctx, const Disco& disco);

}  // namespace tovarn
