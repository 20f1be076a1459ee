// Mirrored changes: one user action carried out on both partitions, in its order of
// steps, journaled on each (plain on the active partition, "COPIA:" on the mirror).
// Every change checks names, then room on both partitions and both journals, before its
// first write: nothing is ever done on one partition only.
#pragma once

#include <string>
#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// A mirror position that matches nothing. A navigator passes it on when the mirror has
// no entry of the name entered: then the mirror's side of every change there finds
// nothing, changes nothing and journals nothing. No FAT name holds "/" and no inode is
// number 0, so neither can name a real place.
inline constexpr std::string_view kPadreSinEspejo = "/";
inline constexpr long long kInodoSinEspejo = 0;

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
