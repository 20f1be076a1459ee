// The FAT navigator with its recursive listing and search, keeping the EXT3 mirror's inode.
#pragma once

#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

void FATnavegador(Contexto& ctx, const std::string& ruta, long long nivel, long long primer_bloque,
                  const std::string& padre, long long inodo_espejo, const Disco& disco);
// The walks below a folder view (nothing for a file view, primer_bloque != -1) of the
// active partition of the open disk: every entry's path, or those called `nombre` of
// the kind `tipo` asks for (1 a folder, 0 a file).
void FATlistar_recursivo(Contexto& ctx, DiscoAbierto& abierto, std::string_view ruta,
                         long long nivel, long long primer_bloque, std::string_view padre);
void FATbuscar_carpeta_folder(Contexto& ctx, DiscoAbierto& abierto, std::string_view ruta,
                              long long nivel, long long primer_bloque, std::string_view padre,
                              std::string_view nombre, int tipo);

}  // namespace tovarn
