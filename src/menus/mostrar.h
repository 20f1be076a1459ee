// The boot record display and the active partition's system data display.
#pragma once

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

void mostrar_mbr(Contexto& ctx, const Disco& disco);
void mostrar_datos_sistema(Contexto& ctx, const Disco& disco);

}  // namespace tovarn
