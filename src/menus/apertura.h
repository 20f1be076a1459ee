// Opening a disk for one user action.
#pragma once

#include "disco/disco_abierto.h"
#include "menus/ayudas.h"
#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// Sets the disk's image path, as every operation does first, and opens the disk for one
// user action (see DiscoAbierto): the steps in between share its image.
[[nodiscard]] inline DiscoAbierto abrir_disco(Contexto& ctx, const Disco& disco) {
  set_disco(ctx, disco.texto(Disco::nombre));
  return DiscoAbierto(ctx.entorno, disco.texto(Disco::nombre));
}

}  // namespace tovarn
