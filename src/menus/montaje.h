// Mounting the active partition: stamps, login, navigator, unmount.
#pragma once

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

void montar_particion(Contexto& ctx, const Disco& disco);

}  // namespace tovarn
