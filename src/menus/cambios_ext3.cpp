// The dialogues of the mirrored changes of an active EXT3 partition. Every check of the
// plan reads silently; the mirror's login comes right after them and before the first
// write on either partition (see espejo/espejo.h).
#include <string>

#include "espejo/espejo.h"
#include "menus/apertura.h"
#include "menus/cambios.h"
#include "menus/dialogos_cambio.h"

namespace tovarn {

namespace {

using cambios::banner;
using cambios::dialogo_editar;
using cambios::dialogo_eliminar;
using cambios::dialogo_renombrar;
using cambios::en_consola;
using cambios::login_espejo;
using cambios::nombre_libre_ext3;
using cambios::pedir_nombre;
using cambios::reloj;
using cambios::sin_rechazo;

constexpr const char* kSistema = "EXT3";

// Name, checks, login, writes: each refusal returns before `aplicar`, so a change that is turned
// down has asked for no login and applied nothing. `padre` and `nivel` say where the folder goes
// and pass to the plan unchanged.
void crear_carpeta(Contexto& ctx, DiscoAbierto& abierto, long long inodo, long long nivel,
                   const std::string& padre, const std::string& ruta) {
  Consola& c = ctx.consola;
  auto nombre = pedir_nombre(c, "Ingrese nombre de la carpeta:");
  if (!nombre) return;
  espejo::CrearExt3 plan(abierto, inodo, nivel, padre, *nombre, true);
  // The outcome has two parts: how many times the name is in use, and a refusal for other reasons.
  // The count is looked at first, and because of the || the refusal is not printed as well.
  espejo::NombreNuevo n = plan.comprobar_nombre();
  if (!nombre_libre_ext3(c, n.en_uso) || !sin_rechazo(c, n.rechazo)) return;
  c.linea("Guardando...");
  // A folder has no contents, so its room is checked with the same empty text that `aplicar`
  // receives below. The two must agree, or the check would cover another change than the one
  // written.
  if (!sin_rechazo(c, plan.comprobar_lugar(""))) return;
  // Login waits until nothing can refuse the change any more, so that nobody logs in for a change
  // that is then turned down.
  login_espejo(ctx, abierto);
  plan.aplicar(ruta, "", reloj(ctx));
  c.linea("Se creo el directorio exitosamente");
}

// Differs from the folder in asking for contents. They are asked for only once the name is
// accepted, and the room check comes after them because it depends on the text.
void crear_archivo(Contexto& ctx, DiscoAbierto& abierto, long long inodo, long long nivel,
                   const std::string& padre, const std::string& ruta) {
  Consola& c = ctx.consola;
  auto nombre = pedir_nombre(c, "Ingrese nombre del archivo:");
  if (!nombre) return;
  espejo::CrearExt3 plan(abierto, inodo, nivel, padre, *nombre, false);
  espejo::NombreNuevo n = plan.comprobar_nombre();
  if (!nombre_libre_ext3(c, n.en_uso) || !sin_rechazo(c, n.rechazo)) return;
  c.linea("Ingrese contenido:");
  std::string contenido = c.leer_resto_linea();
  if (!sin_rechazo(c, plan.comprobar_lugar(contenido))) return;
  login_espejo(ctx, abierto);
  plan.aplicar(ruta, contenido, reloj(ctx));
  c.linea("Se creo el archivo exitosamente");
}

}  // namespace

void EXT3crear_data(Contexto& ctx, std::string_view tipo, long long inodo, long long nivel,
                    const std::string& padre, const std::string& ruta, const Disco& disco) {
  // The opening lives until the function returns, so the plan's checks, the login and the writes
  // all work on the same one.
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  banner(ctx.consola, kSistema, tipo == "dir" ? "CREAR DIRECTORIO" : "CREAR ARCHIVO");
  if (tipo == "dir") {
    crear_carpeta(ctx, abierto, inodo, nivel, padre, ruta);
  } else if (tipo == "file") {
    crear_archivo(ctx, abierto, inodo, nivel, padre, ruta);
  }
}

// The dialogue gives no value for an invalid name or an unknown type, having already printed what
// there is to say. No success line is printed here: the plan reports each event through the
// console callback.
void EXT3eliminar_data(Contexto& ctx, std::string_view tipo, long long inodo, long long nivel,
                       const std::string& padre, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  auto nombre = dialogo_eliminar(ctx.consola, kSistema, tipo);
  if (!nombre) return;
  espejo::EliminarExt3 plan(abierto, inodo, nivel, padre, *nombre, tipo == "dir");
  if (!sin_rechazo(ctx.consola, plan.comprobar())) return;
  login_espejo(ctx, abierto);
  plan.aplicar(ruta, reloj(ctx), en_consola(ctx.consola));
}

// Here the in-use count comes from its own call, and the progress line is printed only when it is
// 0. A lack of room can still stop the change after that line.
void EXT3renombrar_data(Contexto& ctx, long long inodo, long long nivel, const std::string& padre,
                        const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  auto nombres = dialogo_renombrar(ctx.consola, kSistema);
  if (!nombres) return;
  espejo::RenombrarExt3 plan(abierto, inodo, nivel, padre, nombres->viejo, nombres->nuevo);
  if (!nombre_libre_ext3(ctx.consola, plan.en_uso())) return;
  ctx.consola.linea("Renombrando archivo...");
  if (!sin_rechazo(ctx.consola, plan.comprobar_lugar())) return;
  login_espejo(ctx, abierto);
  // The path is joined without adding a separator: "x/" and the old name "a" give "x/a". It is the
  // old name that goes in, as the new one is already in the plan.
  plan.aplicar(ruta + nombres->viejo, reloj(ctx), en_consola(ctx.consola));
}

// The file is already chosen, so only its new text is asked for and no name check is needed. The
// text goes whole to the room check and then to `aplicar`, which gets no event callback here; that
// is why the success line is printed by this function.
void EXT3editar_data(Contexto& ctx, long long inodo, long long nivel, const std::string& nombre,
                     long long primer_bloque, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  std::string contenido = dialogo_editar(ctx.consola);
  espejo::EditarExt3 plan(abierto, inodo, nivel, nombre, primer_bloque);
  if (!sin_rechazo(ctx.consola, plan.comprobar(contenido))) return;
  login_espejo(ctx, abierto);
  plan.aplicar(ruta, contenido, reloj(ctx));
  ctx.consola.linea("Archivo editado correctamente");
}

}  // namespace tovarn
