// The EXT3 side of a mirrored change: the name check's alert, and a folder's deletion
// and rename carried out on one side with its journal records ("COPIA:" on the mirror)
// and its messages (on the active side only).
#pragma once

#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "ext3/pasos.h"
#include "menus/contexto.h"

namespace tovarn::espejo {

// Takes the run's date stamp and returns it: the date an EXT3 change stamps, taken just
// before the change.
std::string fecha_ahora(Contexto& ctx);

// True when `repetidos` (PasosEnCarpeta::repetidos) is 0. Otherwise prints the in-use
// alert once per match, then pauses, and returns false.
bool nombre_libre_ext3(Consola& c, int repetidos);

// Deletes entry `nombre` ("dir" or "file" as `tipo`) from the steps' folder on side
// `lado`: the plan, its journal record, the release, then the folder written back.
void ext3_eliminar(Contexto& ctx, DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos,
                   std::string_view tipo, std::string_view nombre, std::string_view ruta);
// Renames file `viejo` to `nuevo` in the steps' folder on side `lado`: one journal record
// per file line renamed, then the folder written back.
void ext3_renombrar(Contexto& ctx, DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos,
                    std::string_view viejo, std::string_view nuevo, std::string_view ruta);

}  // namespace tovarn::espejo
