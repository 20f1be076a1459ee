// Recovering an interrupted mirrored change: deciding from the marks (reparacion/marcas.h)
// whether to finish or undo, repairing on an image laid over the disk's, checking,
// writing out.
#include "reparacion/recuperacion.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "disco/almacen.h"
#include "imagen/errores.h"
#include "registros/log.h"
#include "reparacion/arbol.h"
#include "reparacion/entradas.h"
#include "reparacion/marcas.h"
#include "reparacion/recuento.h"
#include "reparacion/superposicion.h"
#include "verificador/verificador.h"

namespace tovarn::reparacion {

namespace {

// ---- The repair, on the laid-over image

// What each entry the change names is to be afterwards: nullopt for none.
using Objetivo = std::map<std::string, std::optional<Nodo>>;

class Falla : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const Nodo* entrada(const ArbolParticion& arbol, const Cambio& c, const std::string& nombre) {
  const Nodo* f = arbol.raiz.buscar(c.carpeta);
  if (f == nullptr || !f->carpeta || !f->legible) return nullptr;
  return f->hijo(nombre);
}

bool tiene_carpeta(const ArbolParticion& arbol, const Cambio& c) {
  const Nodo* f = arbol.raiz.buscar(c.carpeta);
  return f != nullptr && f->carpeta && f->legible;
}

const Nodo* archivo_legible(const Nodo* n) {
  return n != nullptr && n->legible && !n->carpeta ? n : nullptr;
}

Nodo archivo(const std::string& nombre, const std::string& contenido) {
  Nodo n;
  n.nombre = nombre;
  n.contenido = contenido;
  return n;
}

// The entries after the change, from what `antes` (the untouched partition) holds, or
// what `otro` (a partition the change may have begun) still shows where `antes` lacks
// the folder. nullopt when the change cannot be finished from what is known.
std::optional<Objetivo> terminado(const Cambio& c, const ArbolParticion* antes,
                                  const ArbolParticion& otro) {
  Objetivo o;
  switch (c.tipo) {
    case Tipo::kCrearCarpeta: {
      Nodo n;
      n.nombre = c.nombre;
      n.carpeta = true;
      o[c.nombre] = n;
      return o;
    }
    case Tipo::kCrearArchivo:
    case Tipo::kEditar:
      if (!c.contenido) return std::nullopt;
      o[c.nombre] = archivo(c.nombre, *c.contenido);
      return o;
    case Tipo::kEliminarCarpeta:
    case Tipo::kEliminarArchivo:
      o[c.nombre] = std::nullopt;
      return o;
    case Tipo::kRenombrar: {
      const Nodo* fuente = nullptr;
      if (antes != nullptr && tiene_carpeta(*antes, c)) {
        fuente = archivo_legible(entrada(*antes, c, c.nombre));
      }
      if (fuente == nullptr) fuente = archivo_legible(entrada(otro, c, c.nombre));
      if (fuente == nullptr) fuente = archivo_legible(entrada(otro, c, c.nuevo));
      if (fuente == nullptr) return std::nullopt;
      o[c.nombre] = std::nullopt;
      o[c.nuevo] = archivo(c.nuevo, fuente->contenido);
      return o;
    }
  }
  return std::nullopt;
}

// The entries before the change, from the untouched partition; nullopt when it does not
// tell them (it lacks the folder, and the change does not start from nothing there).
std::optional<Objetivo> previo(const Cambio& c, const ArbolParticion& antes) {
  Objetivo o;
  if (!tiene_carpeta(antes, c)) {
    if (c.tipo != Tipo::kCrearCarpeta && c.tipo != Tipo::kCrearArchivo) return std::nullopt;
    o[c.nombre] = std::nullopt;
    return o;
  }
  std::vector<std::string> nombres{c.nombre};
  if (c.tipo == Tipo::kRenombrar) nombres.push_back(c.nuevo);
  for (const std::string& n : nombres) {
    const Nodo* e = entrada(antes, c, n);
    if (e != nullptr && !legible_entero(*e)) return std::nullopt;
    o[n] = e != nullptr ? std::optional<Nodo>(*e) : std::nullopt;
  }
  return o;
}

// The same entries as they stand on a partition that holds the change complete.
std::optional<Objetivo> como_esta(const Cambio& c, const ArbolParticion& arbol) {
  if (!tiene_carpeta(arbol, c)) return std::nullopt;
  return previo(c, arbol);
}

ArbolParticion leer(DiscoAbierto& disco, Lado lado) {
  return leer_arbol(disco, lado);
}

// Makes the entries of the change's folder on that side what `o` says: an entry that
// differs (or is not legible) is taken out, the partition counted again, and what is
// missing put in. A side without the folder is left alone.
void ajustar(DiscoAbierto& disco, Lado lado, const Cambio& c, Objetivo o,
             const std::string& fecha) {
  ArbolParticion arbol = leer(disco, lado);
  if (!tiene_carpeta(arbol, c)) return;
  recontar(disco, lado, arbol);
  const Nodo* f = arbol.raiz.buscar(c.carpeta);
  if (f->danado) {
    // The folder's content was being written when the stop came: the lines it lost are
    // the other partition's entries of the folder, which the change does not name.
    ArbolParticion otro = leer(disco, lado == Lado::kActiva ? Lado::kEspejo : Lado::kActiva);
    const Nodo* g = otro.raiz.buscar(c.carpeta);
    if (g == nullptr || !g->carpeta || !g->legible || g->danado) {
      throw Falla("la carpeta del cambio no se puede leer en ninguna particion");
    }
    for (const Nodo& h : g->hijos) {
      if (o.count(h.nombre) == 0) o[h.nombre] = h;
    }
    for (const Nodo& h : f->hijos) {
      if (o.count(h.nombre) == 0) o[h.nombre] = std::nullopt;
    }
    rehacer_carpeta(disco, lado, *f, fecha);
    arbol = leer(disco, lado);
    recontar(disco, lado, arbol);
  }
  bool quitado = false;
  for (const auto& [nombre, quiero] : o) {
    const Nodo* hay = entrada(arbol, c, nombre);
    if (hay == nullptr) continue;
    if (quiero && iguales(*hay, *quiero)) continue;
    quitar_entrada(disco, lado, c.carpeta, nombre, fecha);
    quitado = true;
  }
  if (quitado) {
    arbol = leer(disco, lado);
    recontar(disco, lado, arbol);
  }
  for (const auto& [nombre, quiero] : o) {
    if (!quiero || entrada(arbol, c, nombre) != nullptr) continue;
    poner_entrada(disco, lado, c.carpeta, *quiero, fecha);
  }
}

void limpiar(DiscoAbierto& disco, const Registro& r) {
  Log vacio;
  disco.imagen().escribir_registro(r.offset, vacio);
}

void marcar_hecho(DiscoAbierto& disco, Registro r) {
  r.log.poner(Log::estado, "1");
  disco.imagen().escribir_registro(r.offset, r.log);
}

// Every partition counted again from its tree, which must be legible whole.
void recontar_todo(DiscoAbierto& disco) {
  for (Lado lado : {Lado::kActiva, Lado::kEspejo}) {
    ArbolParticion arbol = leer(disco, lado);
    if (!arbol.problemas.empty()) throw Falla(arbol.problemas.front());
    recontar(disco, lado, arbol);
  }
}

// The ranges written last, in order: the marks.
using Marcas = std::vector<std::pair<long long, long long>>;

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

struct Plan {
  Recuperacion::Resultado resultado = Recuperacion::Resultado::kNada;
  std::string cambio;
  Marcas marcas;
};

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
    ArbolParticion antes = leer(disco, Lado::kEspejo);
    ArbolParticion ahora = leer(disco, Lado::kActiva);
    const bool espejo_con_lado =
        tiene_carpeta(antes, c) &&
        ((c.tipo != Tipo::kEliminarCarpeta && c.tipo != Tipo::kEliminarArchivo &&
          c.tipo != Tipo::kRenombrar) ||
         entrada(antes, c, c.nombre) != nullptr);
    std::optional<Objetivo> o = terminado(c, &antes, ahora);
    if (o) {
      ajustar(disco, Lado::kActiva, c, *o, fecha);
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
      ajustar(disco, Lado::kActiva, c, *p, fecha);
      ajustar(disco, Lado::kEspejo, c, *p, fecha);
      deshacer_marcas();
    }
  } else {
    // Only the mirror's record is marked (its active record, if any, cut halfway).
    ArbolParticion activa_arbol = leer(disco, Lado::kActiva);
    const bool activa_hecha =
        !a && activa.ultimo && activa.ultimo->estado() == 1 &&
        operacion_de(activa.ultimo->log) == c.operacion &&
        activa.ultimo->log.texto(Log::path) == m->log.texto(Log::path) &&
        activa.ultimo->log.texto(Log::contenido) == m->log.texto(Log::contenido);
    std::optional<Objetivo> o;
    if (activa_hecha && tiene_carpeta(activa_arbol, c)) {
      o = como_esta(c, activa_arbol);
    } else {
      ArbolParticion espejo_arbol = leer(disco, Lado::kEspejo);
      o = terminado(c, nullptr, espejo_arbol);
    }
    if (!o) throw Falla("no se puede terminar: " + c.mostrado);
    if (a) {
      limpiar(disco, *a);
      borrar_al_final(plan.marcas, *a);
    }
    ajustar(disco, Lado::kEspejo, c, *o, fecha);
    marcar_hecho(disco, *m);
    plan.marcas.push_back({m->offset, Log::estado.ancho});
    plan.resultado = Recuperacion::Resultado::kCompletado;
  }
  recontar_todo(disco);
  return plan;
}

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
