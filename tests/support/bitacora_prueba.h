// Journaling in tests as the program's steps journal: the side a partition selector
// names (non-zero the active partition, 0 its mirror) and a record appended there with
// the run's date stamp.
#pragma once

#include <string_view>

#include "bitacora/bitacora.h"
#include "disco/disco_abierto.h"
#include "menus/ayudas.h"
#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

inline Lado lado_de(int selector) {
  return selector != 0 ? Lado::kActiva : Lado::kEspejo;
}

inline void registrar_por_selector(Contexto& ctx, int selector, const Disco& disco,
                                   std::string_view tipo_operacion, int es_carpeta,
                                   std::string_view path, std::string_view contenido) {
  set_disco(ctx, disco.texto(Disco::nombre));
  DiscoAbierto abierto(ctx.entorno, disco.texto(Disco::nombre));
  settime(ctx);
  Bitacora_registro(abierto, lado_de(selector), tipo_operacion, es_carpeta, path, contenido,
                    ctx.g.fecha);
}

}  // namespace tovarn
