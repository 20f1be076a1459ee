// The reports menu and the report files under "reporte/".
#pragma once

#include <string_view>

#include "shell/contexto.h"
#include "shell/disco.h"

namespace tovarn {

void reportes(Contexto& ctx, const Disco& disco);

}  // namespace tovarn
