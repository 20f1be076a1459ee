// The FAT navigator with its recursive listing and search, keeping the EXT3 mirror's inode.
#pragma once

#include <string>
#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

void FATnavegador(Contexto& ctx, const std::string& ruta, long long nivel, long long primer_bloque,
                  const std::string& padre, long long inodo_espejo, const Disco& disco);
void FATlistar_recursivo(Contexto& ctx, std::string_view ruta, long long nivel,
                         long long primer_bloque, std::string_view padre, const Disco& disco);
void FATbuscar_carpeta_folder(Contexto& ctx, std::string_view ruta, long long nivel,
                              long long primer_bloque, std::string_view padre,
                              std::string_view nombre, int tipo, const Disco& disco);

}  // namespace tovarn
