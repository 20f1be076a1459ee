// Recovering an interrupted mirrored change: finding the marks, working the recovery out
// on an image laid over the disk's (reparacion/decision.h), checking it, writing it out.
#include "reparacion/recuperacion.h"

#include <vector>

#include "disco/almacen.h"
#include "imagen/errores.h"
#include "reparacion/ajuste.h"
#include "reparacion/decision.h"
#include "reparacion/marcas.h"
#include "reparacion/recuento.h"
#include "reparacion/superposicion.h"
#include "verificador/verificador.h"

namespace tovarn::reparacion {

namespace {

Recuperacion danado(const std::string& motivo) {
  Recuperacion r;
  r.resultado = Recuperacion::Resultado::kDanado;
  r.motivo = motivo;
  return r;
}

}  // namespace

Recuperacion recuperar_cambio(DiscoAbierto& disco, std::string_view fecha) {
  Recuperacion nada;
  // The common case reads only the journals' last records. A change's first write is
  // its first record, marked, and the counters follow each record: a stop at any point
  // of a change leaves a mark, except one right after an earlier record of a side that
  // journals several (only the last is marked), before that record's counters.
  std::vector<Lado> atrasados;
  try {
    Lectura a = leer_ultimo(disco, Lado::kActiva);
    Lectura m = leer_ultimo(disco, Lado::kEspejo);
    const bool marcada =
        (a.ultimo && a.ultimo->estado() == 2) || (m.ultimo && m.ultimo->estado() == 2);
    if (!marcada) {
      if (contadores_atrasados(disco, Lado::kActiva, a)) atrasados.push_back(Lado::kActiva);
      if (contadores_atrasados(disco, Lado::kEspejo, m)) atrasados.push_back(Lado::kEspejo);
      if (atrasados.empty()) return nada;
    }
  } catch (const SinBitacora&) {
    // Journals that cannot be found (partitions that do not make sense) hold no mark to
    // recover: the disk opens as it always did, and the action that meets them tells it.
    return nada;
  } catch (const DiscoDanado& e) {
    // An image that fails to be read is damage, told as any operation tells it.
    return danado(e.what());
  }
  // Counters behind a record with no mark are counted again silently: nothing of the
  // change was written yet, and where that cannot be done the disk opens as it always
  // did (the verifier tells the counters).
  const bool solo_contadores = !atrasados.empty();
  auto fallo = [&](const std::string& motivo) { return solo_contadores ? nada : danado(motivo); };
  const std::string ruta = ruta_de_disco(disco.nombre());
  EntornoSuperpuesto capa(disco.imagen(), ruta);
  Plan plan;
  try {
    DiscoAbierto sobre(capa, disco.nombre());
    for (Lado lado : atrasados) recontar_bitacora(sobre, lado);
    if (!solo_contadores) plan = recuperar_en(sobre, std::string(fecha));
  } catch (const Falla& e) {
    return fallo(e.what());
  } catch (const DiscoDanado& e) {
    return fallo(e.what());
  }
  std::string primero;
  long long hallados = 0;
  Verificacion v = verificar_disco(disco.nombre(), capa, [&](std::string_view linea) {
    if (hallados++ == 0) primero = std::string(linea);
  });
  if (v.veredicto != Veredicto::kSano) return fallo(!primero.empty() ? primero : v.motivo);
  try {
    capa.volcar(disco.imagen(), plan.marcas);
  } catch (const DiscoDanado& e) {
    if (solo_contadores) return nada;
    Recuperacion r;
    r.resultado = Recuperacion::Resultado::kNoEscribible;
    r.cambio = plan.cambio;
    r.motivo = e.what();
    return r;
  }
  Recuperacion r;
  r.resultado = plan.resultado;
  r.cambio = plan.cambio;
  return r;
}

}  // namespace tovarn::reparacion
