// The EXT3 navigator: browsing the active EXT3 partition, keeping the FAT mirror's place.
#pragma once

#include <string>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

void EXT3navegador(Contexto& ctx, const std::string& ruta, long long inodo, long long nivel,
                   long long primer_bloque, const std::string& padre, const Disco& disco);

}  // namespace tovarn
