// The EXT3 side of a mirrored change: a folder's deletion and rename on one side, planned
// first and then written as a part of the change (espejo/comun.h), with its events (told
// on the active side only).
#pragma once

#include <string_view>

#include "disco/disco_abierto.h"
#include "espejo/comun.h"
#include "ext3/pasos.h"

namespace tovarn::espejo {

// The deletion of entry `nombre` ("dir" or "file" as `tipo`) from the steps' folder on
// side `lado`, planned now (nothing written): the part journals one record when it finds
// the entry, and writes the release, then tells one kLiberado per item released (in
// release order) and kEliminado, then writes the folder. An entry it does not find, or
// finds of the other kind, is told (kNoExiste, kOtroTipo) before the folder is written.
Parte ext3_eliminacion(Lado lado, PasosEnCarpeta& pasos, std::string_view tipo,
                       std::string_view nombre, const Reloj& reloj, const Sucesos& sucesos);
// The rename of file `viejo` to `nuevo` in the steps' folder on side `lado`, planned now:
// the part journals one record per file line renamed, tells for each line of the old name
// kRenombrado (a file) or kOtroTipo (a folder), or kNoExiste when there is none, then
// writes the folder.
Parte ext3_renombre(Lado lado, PasosEnCarpeta& pasos, std::string_view viejo,
                    std::string_view nuevo, const Reloj& reloj, const Sucesos& sucesos);

// The same carried out on that side alone, journaled there under `ruta`.
void ext3_eliminar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view tipo,
                   std::string_view nombre, std::string_view ruta, const Reloj& reloj,
                   const Sucesos& sucesos);
void ext3_renombrar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view viejo,
                    std::string_view nuevo, std::string_view ruta, const Reloj& reloj,
                    const Sucesos& sucesos);

}  // namespace tovarn::espejo
