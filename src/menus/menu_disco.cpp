// The disk menu and the disk formatting dialogue.
#include "menus/menu_disco.h"

#include <cstdint>
#include <optional>

#include "disco/mbr.h"
#include "imagen/errores.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"
#include "menus/menu_reportes.h"
#include "menus/montaje.h"
#include "menus/mostrar.h"
#include "menus/particiones.h"
#include "registros/fechas.h"
#include "reparacion/recuperacion.h"

namespace tovarn {

namespace {

constexpr const char* kSinParticiones =
    "\n!!!!!!!!!!!!!!!!!!!!!\nEl disco duro no contiene particiones primarias "
    "\n!!!!!!!!!!!!!!!!!!!!!\n";
constexpr const char* kYaParticionado =
    "\n!!!!!!!!!!!!!!!!!!!!!\nEl disco duro ya contiene 2 particiones primarias "
    "\nFormatear para crear nuevas\n!!!!!!!!!!!!!!!!!!!!!\n";

// What the menu reads from the image each time it shows itself.
struct Estado {
  Disco disco;
  Mbr mbr;
};

// The header and boot record of a sound image: a regular file named like its header's
// `nombre`, exactly `tamano` MB long. Nothing when the image is not one.
std::optional<Estado> estado_de(Imagen& img, const std::string& nombre) {
  try {
    if (!img.contiene(0, Disco::kTamano)) return std::nullopt;
    Estado e{img.leer_registro<Disco>(0), Mbr{}};
    long long megas = e.disco.numero(Disco::tamano);
    // A size field holds at most 9 digits, so the product cannot overflow.
    if (megas <= 0 || static_cast<std::uint64_t>(megas) << 20 != img.tamano() ||
        !e.disco.es(Disco::nombre, nombre)) {
      return std::nullopt;
    }
    e.mbr = leer_mbr(img);
    return e;
  } catch (const DiscoDanado&) {
    return std::nullopt;
  }
}

// The disk opened for one showing of the menu, and what the showing reads from it.
struct Mostrado {
  DiscoAbierto abierto;
  Estado estado;
};

// Opens the disk for one showing of the menu and reads what it shows. Prints why and
// returns nothing when the image cannot be written, is not a sound disk image, or (at
// the menu's first showing, `primera`) cannot have its space reserved: an image with
// holes takes space at its first write into each of them, and a full file system would
// then stop a change partway through.
std::optional<Mostrado> leer_estado(Contexto& ctx, const std::string& nombre, bool primera) {
  Consola& c = ctx.consola;
  set_disco(ctx, nombre);
  Apertura apertura = Apertura::kAbierta;
  std::optional<DiscoAbierto> abierto = DiscoAbierto::abrir(ctx.entorno, nombre, apertura);
  if (apertura == Apertura::kNoEscribible) {
    c.escribir(formato("Error: el disco %s no se puede escribir\n", nombre.c_str()));
    return std::nullopt;
  }
  std::optional<Estado> e;
  if (abierto) {
    e = estado_de(abierto->imagen(), nombre);
    if (e && primera && !abierto->imagen().asegurar_espacio()) {
      c.escribir(formato("Error: el disco esta dañado (%s)\n",
                         "no se pudo reservar el espacio de la imagen"));
      return std::nullopt;
    }
  }
  if (!e) {
    c.escribir(formato("Error: el disco %s no es valido o esta dañado\n", nombre.c_str()));
    return std::nullopt;
  }
  return Mostrado{std::move(*abierto), *e};
}

void mostrar_menu(Consola& c, const std::string& nombre, const Disco& disco) {
  c.salto();
  c.linea(kLineaEstrellas);
  c.escribir(formato("DISCO: %s \n", nombre.c_str()));
  c.linea(kLineaEstrellas);
  c.escribir(formato("tamaño: %s MB \n", disco.texto(Disco::tamano).c_str()));
  c.escribir(formato("particiones: %s\n\n", disco.texto(Disco::particiones).c_str()));
  c.linea("Opciones de disco:");
  c.linea("1. Montar particion primaria");
  c.linea("2. Crear particiones");
  c.linea("3. Formatear particion");
  c.linea("4. Formatear disco");
  c.linea("5. Desactivar particion, iniciar con desactivada");
  c.linea("6. Reportes");
  c.linea("7. Mostrar mbr");
  c.linea("8. Ver datos actuales del sistema");
  c.linea("9. Desmontar disco duro");
}

// Once, when the disk is chosen, on the disk opened for the menu's first showing: a
// change that a stop interrupted is finished or undone before the menu first shows, in
// one line. A disk with no marked record shows nothing.
void recuperar_al_entrar(Contexto& ctx, const std::string& nombre, Mostrado& m) {
  const Estado& e = m.estado;
  if (e.disco.numero(Disco::particiones) == 0 || !mbr_nombra_sistema(e.mbr)) return;
  Consola& c = ctx.consola;
  using reparacion::Recuperacion;
  Recuperacion r;
  try {
    r = reparacion::recuperar_cambio(m.abierto, fecha_actual());
  } catch (const DiscoDanado& ex) {
    r.resultado = Recuperacion::Resultado::kNoEscribible;
  }
  switch (r.resultado) {
    case Recuperacion::Resultado::kNada:
      return;
    case Recuperacion::Resultado::kCompletado:
      c.escribir(formato("Se completo el ultimo cambio interrumpido: %s\n", r.cambio.c_str()));
      return;
    case Recuperacion::Resultado::kDeshecho:
      c.escribir(formato("Se deshizo el ultimo cambio interrumpido: %s\n", r.cambio.c_str()));
      return;
    case Recuperacion::Resultado::kDanado:
      c.escribir(formato("Error: el disco esta dañado (%s)\n", r.motivo.c_str()));
      return;
    case Recuperacion::Resultado::kNoEscribible:
      c.escribir(formato("Error: el disco %s no se puede escribir\n", nombre.c_str()));
      return;
  }
}

// Runs one choice; false when the user leaves the disk.
bool atender(Contexto& ctx, int eleccion, const Estado& e) {
  Consola& c = ctx.consola;
  const Disco& disco = e.disco;
  const bool sin_particiones = disco.numero(Disco::particiones) == 0;
  // A layout cut short names no file system: it counts as blank.
  const bool en_blanco = sin_particiones || !mbr_nombra_sistema(e.mbr);
  switch (eleccion) {
    case 1:
    case 3:
    case 6:
    case 7:
    case 8:
      if (en_blanco) {
        c.linea(kSinParticiones);
      } else if (eleccion == 1) {
        montar_particion(ctx, disco);
      } else if (eleccion == 3) {
        formatear_particion(ctx, disco);
      } else if (eleccion == 6) {
        reportes(ctx, disco);
      } else if (eleccion == 7) {
        mostrar_mbr(ctx, disco);
      } else {
        mostrar_datos_sistema(ctx, disco);
      }
      return true;
    case 2:
      if (sin_particiones) {
        crear_particion_opciones(ctx, disco);
      } else {
        c.linea(kYaParticionado);
      }
      return true;
    case 4:
      formatear_disco(ctx, disco);
      return true;
    case 5:
      c.linea("Editando gestor de arranque...");
      editar_arranque(ctx, disco);
      c.linea("Finalizado...");
      return true;
    case 9:
      c.linea("Desmontando disco...");
      return false;
    default:
      c.linea("Error");
      return true;
  }
}

}  // namespace

void formatear_disco(Contexto& ctx, const Disco& disco) {
  Consola& c = ctx.consola;
  const std::string nombre = disco.texto(Disco::nombre);
  for (;;) {
    c.salto();
    c.linea(kLineaEstrellas);
    c.linea("FORMATEO DE DISCO");
    c.escribir(formato("DISCO: %s \n", nombre.c_str()));
    c.linea("**********************\n");
    c.linea("Desea formatear el disco? ");
    c.linea("1. Si ");
    c.linea("2. No ");
    switch (c.leer_numero()) {
      case 1: {
        Disco cabecera = disco;
        cabecera.poner(Disco::particiones, "0");
        {
          // The image is cleared in place rather than recreated, and its header saying
          // "no partitions" is written first: a stop at any moment of the long zero fill
          // then leaves a valid blank disk, which opens and can be formatted again.
          // Nothing of the boot record is read: the disk may have none.
          constexpr auto kCabecera = static_cast<long long>(Disco::kTamano);
          DiscoAbierto abierto = abrir_disco(ctx, disco);
          Imagen& img = abierto.imagen();
          img.escribir_registro(0, cabecera);
          img.escribir_ceros(kCabecera, static_cast<long long>(img.tamano()) - kCabecera);
        }
        ctx.g.ifor = static_cast<int>(disco.numero(Disco::tamano) * 1024);
        c.escribir(formato("Disco %s formateado exitosamente\n", nombre.c_str()));
        return;
      }
      case 2:
        c.linea("Regresando...");
        return;
      default:
        c.linea("Error");
    }
  }
}

void entrar_al_disco(Contexto& ctx, const std::string& nombre) {
  Consola& c = ctx.consola;
  set_disco(ctx, nombre);
  // Held for as long as this menu runs, so that no other process opens the disk.
  Reserva reserva = ctx.entorno.reservar(ctx.g.directorio);
  if (reserva.estado == EstadoReserva::kEnUso) {
    c.escribir(formato("Error: el disco %s esta en uso por otro proceso\n", nombre.c_str()));
    return;
  }
  for (bool primera = true;; primera = false) {
    // The showing's disk is closed before the choice: each choice opens it anew.
    std::optional<Estado> estado;
    {
      std::optional<Mostrado> m = leer_estado(ctx, nombre, primera);
      if (!m) return;
      if (primera) recuperar_al_entrar(ctx, nombre, *m);
      estado = m->estado;
    }
    mostrar_menu(c, nombre, estado->disco);
    int eleccion = c.leer_numero();
    try {
      if (!atender(ctx, eleccion, *estado)) return;
    } catch (const DiscoDanado& e) {
      c.escribir(formato("Error: el disco esta dañado (%s)\n", e.what()));
      ctx.g.login = 0;
    }
  }
}

}  // namespace tovarn
