// The EXT3 side of a mirrored change: a folder's deletion and rename carried out on one
// side with its journal records ("COPIA:" on the mirror) and its lines (told on the
// active side only).
#pragma once

#include <string_view>

#include "disco/disco_abierto.h"
#include "espejo/comun.h"
#include "ext3/pasos.h"

namespace tovarn::espejo {

// Deletes entry `nombre` ("dir" or "file" as `tipo`) from the steps' folder on side
// `lado`: the plan, its journal record, the release (one "<path> .. eliminado" line per
// item released, in release order), then the folder written back.
void ext3_eliminar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view tipo,
                   std::string_view nombre, std::string_view ruta, const Reloj& reloj,
                   const Lineas& lineas);
// Renames file `viejo` to `nuevo` in the steps' folder on side `lado`: one journal record
// per file line renamed, then the folder written back.
void ext3_renombrar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view viejo,
                    std::string_view nuevo, std::string_view ruta, const Reloj& reloj,
                    const Lineas& lineas);

}  // namespace tovarn::espejo
