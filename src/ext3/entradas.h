// Deleting folders and files and renaming files on one EXT3 partition, with their
// journal records and messages (silent on the mirror, selector 0).
#pragma once

#include <string>
#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

void EXT3_eliminar_carpeta(Contexto& ctx, std::string_view nombre, long long carpeta, int selector,
                           std::string_view ruta, const Disco& disco);
void EXT3_eliminar_archivo(Contexto& ctx, std::string_view nombre, long long carpeta, int selector,
                           std::string_view ruta, const Disco& disco);
void EXT3_renombrar_archivo(Contexto& ctx, std::string_view viejo, std::string_view nuevo,
                            long long carpeta, int selector, std::string_view ruta,
                            const Disco& disco);
// kind "dir" or "file"; returns the folder's new content.
std::string EXT3eliminar(Contexto& ctx, std::string_view tipo, std::string_view contenido,
                         std::string_view nombre, int selector, std::string_view ruta,
                         const Disco& disco);
std::string EXT3renombrar(Contexto& ctx, std::string_view contenido, std::string_view viejo,
                          std::string_view nuevo, int selector, std::string_view ruta,
                          const Disco& disco);

}  // namespace tovarn
