// Deciding from the journals' marks whether an interrupted change is finished or undone,
// and doing it on the laid-over disk.
#include "reparacion/decision.h"

#include <optional>

#include "registros/log.h"
#include "reparacion/ajuste.h"
#include "reparacion/arbol.h"
#include "reparacion/marcas.h"
#include "reparacion/objetivo.h"

namespace tovarn::reparacion {

namespace {

void limpiar(DiscoAbierto& disco, const Registro& r) {
  Log vacio;
  disco.imagen().escribir_registro(r.offset, vacio);
}

void marcar_hecho(DiscoAbierto& disco, Registro r) {
  r.log.poner(Log::estado, "1");
  disco.imagen().escribir_registro(r.offset, r.log);
}

// A cleared record goes out last in three writes: its date first (a record without it
// reads as cut halfway, and only cleared again), the rest, then its `estado`, so that a
// stop partway leaves it marked, never a free slot that is not blank.
void borrar_al_final(Marcas& marcas, const Registro& r) {
  const long long fecha = static_cast<long long>(Log::fecha_transaccion.offset);
  const long long estado = static_cast<long long>(Log::estado.ancho);
  marcas.push_back({r.offset + fecha, Log::kTamano - fecha});
  marcas.push_back({r.offset + estado, fecha - estado});
  marcas.push_back({r.offset, estado});
}

}  // namespace

Plan recuperar_en(DiscoAbierto& disco, const std::string& fecha_hoy) {
  Lectura activa = leer_ultimo(disco, Lado::kActiva);
  Lectura espejo = leer_ultimo(disco, Lado::kEspejo);
  std::optional<Registro> a, m;
  if (activa.ultimo && activa.ultimo->estado() == 2) a = activa.ultimo;
  if (espejo.ultimo && espejo.ultimo->estado() == 2) m = espejo.ultimo;
  Plan plan;
  if (!a && !m) return plan;
  for (const auto& r : {a, m}) {
    if (r && r->completo() && !leer_cambio(r->log)) {
      throw Falla("registro de bitacora que no se entiende: " + mostrar_registro(r->log));
    }
  }
  if (a && m && a->completo() && m->completo() &&
      (operacion_de(a->log) != operacion_de(m->log) ||
       a->log.texto(Log::path) != m->log.texto(Log::path) ||
       a->log.texto(Log::contenido) != m->log.texto(Log::contenido))) {
    throw Falla("los registros marcados de las dos particiones no coinciden");
  }
  const std::optional<Registro>& fuente = a && a->completo() ? a : m;
  const bool conocido = fuente && fuente->completo();
  plan.cambio = conocido ? leer_cambio(fuente->log)->mostrado : mostrar_registro((a ? a : m)->log);
  const std::string fecha = conocido ? fuente->log.texto(Log::fecha_transaccion) : fecha_hoy;

  auto deshacer_marcas = [&]() {
    // The mirror's record goes first: a stop between leaves the active one marked, and
    // the next recovery undoes again from the untouched mirror.
    for (const auto& r : {m, a}) {
      if (!r) continue;
      limpiar(disco, *r);
      borrar_al_final(plan.marcas, *r);
    }
    plan.resultado = Recuperacion::Resultado::kDeshecho;
  };

  if (!conocido) {
    // Only a record cut halfway: the stop came while writing it, before any write of
    // the change itself.
    deshacer_marcas();
    recontar_todo(disco);
    return plan;
  }
  const Cambio c = *leer_cambio(fuente->log);

  if (a && a->completo()) {
    // The active partition may be half-changed; the mirror is untouched.
    ArbolParticion antes = leer_arbol(disco, Lado::kEspejo);
    ArbolParticion ahora = leer_arbol(disco, Lado::kActiva);
    const bool espejo_con_lado =
        tiene_carpeta(antes, c) &&
        ((c.tipo != Tipo::kEliminarCarpeta && c.tipo != Tipo::kEliminarArchivo &&
          c.tipo != Tipo::kRenombrar) ||
         entrada_nombrada(antes, c, c.nombre) != nullptr);
    std::optional<Objetivo> o = terminado(c, &antes, ahora);
    if (o) {
      ajustar(disco, Lado::kActiva, c, *o, fecha, true);
      ajustar(disco, Lado::kEspejo, c, *o, fecha);
      marcar_hecho(disco, *a);
      plan.marcas.push_back({a->offset, Log::estado.ancho});
      if (m || espejo_con_lado) {
        // The mirror's record, whole, under way until its mark is written last.
        Registro copia;
        if (m) {
          copia = *m;
        } else {
          Lectura e = leer_ultimo(disco, Lado::kEspejo);
          copia.slot = e.ultimo ? e.ultimo->slot + 1 : 1;
          if (copia.slot > e.diario.n) throw Falla("la bitacora del espejo esta llena");
          copia.offset = e.diario.inicio + (copia.slot - 1) * Log::kTamano;
        }
        if (!m || !m->completo()) {
          copia.log = a->log;
          copia.log.poner(Log::tipo_operacion, std::string(kCopia) + c.operacion);
        }
        marcar_hecho(disco, copia);
        plan.marcas.push_back({copia.offset, Log::estado.ancho});
      }
      plan.resultado = Recuperacion::Resultado::kCompletado;
    } else {
      std::optional<Objetivo> p = previo(c, antes);
      if (!p) throw Falla("no se puede terminar ni deshacer: " + c.mostrado);
      ajustar(disco, Lado::kActiva, c, *p, fecha, true);
      ajustar(disco, Lado::kEspejo, c, *p, fecha);
      deshacer_marcas();
    }
  } else {
    // Only the mirror's record is marked (its active record, if any, cut halfway).
    ArbolParticion activa_arbol = leer_arbol(disco, Lado::kActiva);
    const bool activa_hecha =
        !a && activa.ultimo && activa.ultimo->estado() == 1 &&
        operacion_de(activa.ultimo->log) == c.operacion &&
        activa.ultimo->log.texto(Log::path) == m->log.texto(Log::path) &&
        activa.ultimo->log.texto(Log::contenido) == m->log.texto(Log::contenido);
    std::optional<Objetivo> o;
    if (activa_hecha && tiene_carpeta(activa_arbol, c)) {
      o = como_esta(c, activa_arbol);
    } else {
      ArbolParticion espejo_arbol = leer_arbol(disco, Lado::kEspejo);
      o = terminado(c, nullptr, espejo_arbol);
    }
    if (!o) throw Falla("no se puede terminar: " + c.mostrado);
    if (a) {
      limpiar(disco, *a);
      borrar_al_final(plan.marcas, *a);
    }
    ajustar(disco, Lado::kEspejo, c, *o, fecha, true);
    marcar_hecho(disco, *m);
    plan.marcas.push_back({m->offset, Log::estado.ancho});
    plan.resultado = Recuperacion::Resultado::kCompletado;
  }
  recontar_todo(disco);
  return plan;
}

}  // namespace tovarn::reparacion
