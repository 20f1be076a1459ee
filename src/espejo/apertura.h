// Opening a disk for one user action and journaling with the run's date stamp.
#pragma once

#include "bitacora/bitacora.h"
#include "disco/disco_abierto.h"
#include "imagen/imagen.h"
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

// Takes the run's date stamp and appends a record to that side's journal with it.
inline void registrar(Contexto& ctx, DiscoAbierto& abierto, Lado lado,
                      std::string_view tipo_operacion, int es_carpeta, std::string_view path,
                      std::string_view contenido) {
  settime(ctx);
  Bitacora_registro(abierto, lado, tipo_operacion, es_carpeta, path, contenido, ctx.g.fecha);
}

}  // namespace tovarn
