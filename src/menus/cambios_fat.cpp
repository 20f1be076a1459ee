// The dialogues of the mirrored changes of an active FAT partition. The FAT family asks
// no login: its mirror is EXT3.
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
using cambios::pausa_en_uso;
using cambios::pedir_nombre;
using cambios::reloj;
using cambios::sin_rechazo;

// Handed to the shared dialogues, which print it in the banner above the title.
constexpr const char* kSistema = "FAT";

// The FAT name check's outcome: its in-use alerts were printed as found; a name in use
// then pauses. False when the change stops.
bool nombre_aceptado(Consola& c, const espejo::NombreNuevo& n) {
  // This case is taken out before the general one because sin_rechazo prints nothing for a name in
  // use. Without it the change would stop with no pause after the alerts.
  if (n.rechazo == espejo::Rechazo::kNombreEnUso) {
    pausa_en_uso(c);
    return false;
  }
  return sin_rechazo(c, n.rechazo);
}

// Follows the same order as the EXT3 dialogue, without the login step. `inodo_espejo` is the
// mirror's side of the parent and goes to the plan as it came.
void crear_carpeta(Contexto& ctx, DiscoAbierto& abierto, long long nivel, const std::string& padre,
                   long long inodo_espejo, const std::string& ruta) {
  Consola& c = ctx.consola;
  auto nombre = pedir_nombre(c, "Ingrese nombre de la carpeta:");
  if (!nombre) return;
  espejo::CrearFat plan(abierto, nivel, padre, inodo_espejo, *nombre, true);
  // The plan prints its in-use alerts itself, through the callback, while it searches. What comes
  // back is only the refusal, so nothing is left to count or repeat.
  if (!nombre_aceptado(c, plan.comprobar_nombre(en_consola(c)))) return;
  c.linea("Guardando...");
  // The empty text stands for a folder's missing contents, and `aplicar` must get the same.
  if (!sin_rechazo(c, plan.comprobar_lugar(""))) return;
  plan.aplicar(ruta, "", reloj(ctx));
  c.linea("Se creo el directorio exitosamente");
}

// The contents are read between the two checks: after the name, so that a refused name costs no
// typing, and before the room check, which needs the text.
void crear_archivo(Contexto& ctx, DiscoAbierto& abierto, long long nivel, const std::string& padre,
                   long long inodo_espejo, const std::string& ruta) {
  Consola& c = ctx.consola;
  auto nombre = pedir_nombre(c, "Ingrese nombre del archivo:");
  if (!nombre) return;
  espejo::CrearFat plan(abierto, nivel, padre, inodo_espejo, *nombre, false);
  if (!nombre_aceptado(c, plan.comprobar_nombre(en_consola(c)))) return;
  c.linea("Ingrese contenido:");
  // Takes the rest of the line, not one word, so the contents may hold spaces.
  std::string contenido = c.leer_resto_linea();
  if (!sin_rechazo(c, plan.comprobar_lugar(contenido))) return;
  plan.aplicar(ruta, contenido, reloj(ctx));
  c.linea("Se creo el archivo exitosamente");
}

}  // namespace

// Opens the disk once for the whole dialogue and picks the helper by type. A type other than "dir"
// or "file" creates nothing.
void FATcrear_data(Contexto& ctx, std::string_view tipo, long long nivel, const std::string& padre,
                   long long inodo_espejo, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  banner(ctx.consola, kSistema, tipo == "dir" ? "CREAR DIRECTORIO" : "CREAR ARCHIVO");
  if (tipo == "dir") {
    crear_carpeta(ctx, abierto, nivel, padre, inodo_espejo, ruta);
  } else if (tipo == "file") {
    crear_archivo(ctx, abierto, nivel, padre, inodo_espejo, ruta);
  }
}

// The type does two jobs: it chooses the wording of the dialogue and tells the plan whether a
// folder or a file is meant. The outcome lines come from the plan's events, so none is printed
// after `aplicar`.
void FATeliminar_data(Contexto& ctx, std::string_view tipo, long long nivel,
                      const std::string& padre, long long inodo_espejo, const std::string& ruta,
                      const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  auto nombre = dialogo_eliminar(ctx.consola, kSistema, tipo);
  if (!nombre) return;
  espejo::EliminarFat plan(abierto, nivel, padre, inodo_espejo, *nombre, tipo == "dir");
  if (!sin_rechazo(ctx.consola, plan.comprobar())) return;
  plan.aplicar(ruta, reloj(ctx), en_consola(ctx.consola));
}

// Both names are read before the plan is built, since it needs the two of them from the start.
void FATrenombrar_data(Contexto& ctx, long long nivel, const std::string& padre,
                       long long inodo_espejo, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  auto nombres = dialogo_renombrar(ctx.consola, kSistema);
  if (!nombres) return;
  espejo::RenombrarFat plan(abierto, nivel, padre, inodo_espejo, nombres->viejo, nombres->nuevo);
  // The alerts have been printed by the callback when this returns, so only the pause is left. The
  // EXT3 dialogue gets a count instead and prints the alerts afterwards.
  if (plan.en_uso(en_consola(ctx.consola))) {
    pausa_en_uso(ctx.consola);
    return;
  }
  ctx.consola.linea("Renombrando archivo...");
  if (!sin_rechazo(ctx.consola, plan.comprobar_lugar())) return;
  // The path names the entry as it was before the change: `ruta` with the old name put straight
  // after it.
  plan.aplicar(ruta + nombres->viejo, reloj(ctx), en_consola(ctx.consola));
}

// Asks for the text first and builds the plan afterwards. A refusal leaves the function before
// `aplicar`, and the text typed is dropped.
void FATeditar_data(Contexto& ctx, long long nivel, const std::string& nombre,
                    long long inodo_espejo, long long primer_bloque, const std::string& ruta,
                    const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  std::string contenido = dialogo_editar(ctx.consola);
  espejo::EditarFat plan(abierto, nivel, nombre, inodo_espejo, primer_bloque);
  if (!sin_rechazo(ctx.consola, plan.comprobar(contenido))) return;
  plan.aplicar(ruta, contenido, reloj(ctx));
  ctx.consola.linea("Archivo editado correctamente");
}

}  // namespace tovarn
