// The shared dialogue pieces of the mirrored changes.
#include "menus/dialogos_cambio.h"

#include "menus/ayudas.h"
#include "menus/fat_login.h"

namespace tovarn::cambios {

namespace {

// The line the person reads for an event of a change.
std::string texto_de(const espejo::Suceso& suceso) {
  using Tipo = espejo::Suceso::Tipo;
  // Without a default case a compiler can warn when a new event type has no text here. The empty
  // string after the switch serves values outside the enumeration.
  switch (suceso.tipo) {
    case Tipo::kEnUso:
      return "*********\nEl nombre ya esta en uso!\n*********";
    case Tipo::kNoExiste:
      return suceso.carpeta ? "Directorio no existe" : "Archivo no existe";
    case Tipo::kOtroTipo:
      // `carpeta` tells what the person asked for, not what was found. When a folder was asked
      // for, the selection turned out to be a file, so the two texts look swapped but are not.
      return suceso.carpeta ? "La seleccion es un archivo, ERROR!"
                            : "La seleccion es una carpeta, ERROR!";
    case Tipo::kLiberado:
      return std::string(suceso.ruta) + " .. eliminado";
    case Tipo::kEliminado:
      return suceso.carpeta ? "Se elimino la carpeta correctamente"
                            : "Se elimino el archivo correctamente";
    case Tipo::kRenombrado:
      return "Se renombro el archivo correctamente";
  }
  return "";
}

}  // namespace

// An empty `sistema` leaves its line out, which is how the edit dialogue gets a banner with the
// title alone.
void banner(Consola& c, std::string_view sistema, std::string_view titulo) {
  c.salto();
  c.linea(kLineaEstrellas);
  if (!sistema.empty()) c.linea(std::string("Sistema de archivos ") + std::string(sistema));
  c.linea(titulo);
  c.linea(kLineaEstrellas);
}

// Asks once, with no second try. An empty result means the message has been printed, so callers
// just return.
std::optional<std::string> pedir_nombre(Consola& c, std::string_view pregunta) {
  c.linea(pregunta);
  std::string nombre = c.leer_palabra();
  if (!espejo::nombre_valido(nombre)) {
    c.linea("Nombre no valido (1 a 51 caracteres, sin '/')");
    return std::nullopt;
  }
  return nombre;
}

// An unknown type gets the file banner and then no value, before any question is asked.
std::optional<std::string> dialogo_eliminar(Consola& c, std::string_view sistema,
                                            std::string_view tipo) {
  bool es_carpeta = tipo == "dir";
  banner(c, sistema, es_carpeta ? "ELIMINAR DIRECTORIO" : "ELIMINAR ARCHIVO");
  if (!es_carpeta && tipo != "file") return std::nullopt;
  auto nombre = pedir_nombre(c, es_carpeta ? "Ingrese nombre de la carpeta a eliminar:"
                                           : "Ingrese nombre del archivo a eliminar:");
  // Printed before the caller has checked anything, so a refusal may still follow this line.
  if (nombre) c.linea(es_carpeta ? "Eliminando directorio..." : "Eliminando archivo...");
  return nombre;
}

// Stops at the first invalid name, so the new one is not asked for when the old one fails. The two
// are not compared with each other here.
std::optional<Renombre> dialogo_renombrar(Consola& c, std::string_view sistema) {
  banner(c, sistema, "RENOMBRAR ARCHIVO");
  auto viejo = pedir_nombre(c, "Ingrese nombre del archivo a renombrar:");
  if (!viejo) return std::nullopt;
  auto nuevo = pedir_nombre(c, "Ingrese nuevo nombre:");
  if (!nuevo) return std::nullopt;
  return Renombre{*viejo, *nuevo};
}

std::string dialogo_editar(Consola& c) {
  banner(c, "", "EDITANDO ARCHIVO");
  c.linea("Ingrese nuevo contenido:");
  return c.leer_resto_linea();
}

void pausa_en_uso(Consola& c) {
  c.linea("Enter para continuar");
  c.esperar_tecla();
}

// Prints one alert per use found but pauses once: a count of 2 gives two alerts and a single wait
// for a key.
bool nombre_libre_ext3(Consola& c, int repetidos) {
  if (repetidos == 0) return true;
  for (int i = 0; i < repetidos; ++i) c.linea(texto_de({espejo::Suceso::Tipo::kEnUso}));
  pausa_en_uso(c);
  return false;
}

// True lets the change go on. A name in use prints nothing here, since its alert and pause belong
// to the callers, but it still gives false and stops the change.
bool sin_rechazo(Consola& c, espejo::Rechazo rechazo) {
  switch (rechazo) {
    case espejo::Rechazo::kNinguno:
    case espejo::Rechazo::kNombreEnUso:
      break;
    case espejo::Rechazo::kCarpetaEnFat:
      c.linea(
          "¡Alerta RAID!\nYa existe una carpeta con ese nombre en el mismo nivel del sistema "
          "FAT");
      break;
    case espejo::Rechazo::kProfundidad:
      c.linea("Error: profundidad maxima alcanzada");
      break;
    case espejo::Rechazo::kSinEspacio:
      c.linea("Error: no hay espacio suficiente en la particion");
      break;
    case espejo::Rechazo::kBitacoraLlena:
      c.linea("Error: la bitacora esta llena");
      break;
  }
  return rechazo == espejo::Rechazo::kNinguno;
}

// The callback holds the console by reference, so it must not be kept longer than the console
// lives.
espejo::Sucesos en_consola(Consola& c) {
  return [&c](const espejo::Suceso& suceso) { c.linea(texto_de(suceso)); };
}

// Refreshes the run's shared stamp as well as returning it, so `ctx.g.fecha` holds the last date
// handed out.
std::string fecha_ahora(Contexto& ctx) {
  settime(ctx);
  return ctx.g.fecha;
}

// Passes a clock instead of a date: the time is read at each call, not when the plan starts. It
// holds the context by reference and must not outlive it.
espejo::Reloj reloj(Contexto& ctx) {
  return [&ctx] { return fecha_ahora(ctx); };
}

// Returns only when `login` is no longer 0. If the FAT partition was already unlocked in this
// mount, nothing is asked.
void login_espejo(Contexto& ctx, DiscoAbierto& abierto) {
  while (ctx.g.login == 0) FATlogin(ctx, abierto, Lado::kEspejo);
}

}  // namespace tovarn::cambios
