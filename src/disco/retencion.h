// Holding a disk's image open for the steps of one user action.
#pragma once

#include "menus/ayudas.h"
#include "menus/contexto.h"
#include "registros/disco.h"
#include "imagen/imagen.h"

namespace tovarn {

// Sets the disk's image path, as every operation does first, and holds that image open
// until the result is destroyed: the steps in between share one descriptor.
[[nodiscard]] inline Retencion retener_disco(Contexto& ctx, const Disco& disco) {
  set_disco(ctx, disco.texto(Disco::nombre));
  return ctx.entorno.retener(ctx.g.directorio);
}

}  // namespace tovarn
