// The partition dialogues: creating both partitions and re-formatting them.
#pragma once

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

void crear_particion_opciones(Contexto& ctx, const Disco& disco);
void formatear_particion(Contexto& ctx, const Disco& disco);

}  // namespace tovarn
