// The dialogues of the mirrored changes: each asks what the change needs, runs its plan
// (printing the refusal where one is met), the mirror login of the EXT3 family, then its
// application, and prints the outcome.
#pragma once

#include <string>
#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// FAT active, EXT3 mirror.
void FATcrear_data(Contexto& ctx, std::string_view tipo, long long nivel, const std::string& padre,
                   long long inodo_espejo, const std::string& ruta, const Disco& disco);
void FATeliminar_data(Contexto& ctx, std::string_view tipo, long long nivel,
                      const std::string& padre, long long inodo_espejo, const std::string& ruta,
                      const Disco& disco);
void FATrenombrar_data(Contexto& ctx, long long nivel, const std::string& padre,
                       long long inodo_espejo, const std::string& ruta, const Disco& disco);
void FATeditar_data(Contexto& ctx, long long nivel, const std::string& nombre,
                    long long inodo_espejo, long long primer_bloque, const std::string& ruta,
                    const Disco& disco);

// EXT3 active, FAT mirror.
void EXT3crear_data(Contexto& ctx, std::string_view tipo, long long inodo, long long nivel,
                    const std::string& padre, const std::string& ruta, const Disco& disco);
void EXT3eliminar_data(Contexto& ctx, std::string_view tipo, long long inodo, long long nivel,
                       const std::string& padre, const std::string& ruta, const Disco& disco);
void EXT3renombrar_data(Contexto& ctx, long long inodo, long long nivel, const std::string& padre,
                        const std::string& ruta, const Disco& disco);
void EXT3editar_data(Contexto& ctx, long long inodo, long long nivel, const std::string& nombre,
                     long long primer_bloque, const std::string& ruta, const Disco& disco);

}  // namespace tovarn
