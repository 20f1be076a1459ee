// The reports menu, the check of the report directory and the lines around each report.
#include "menus/menu_reportes.h"

#include <string>
#include <string_view>

#include "disco/mbr.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"
#include "menus/fat_login.h"
#include "reportes/reportes.h"

namespace tovarn {

namespace {

using Reporte = ResultadoReporte (*)(DiscoAbierto& disco, EntornoImagenes& entorno,
                                     std::string_view fecha);

// Makes one report of the open disk, dated now, then tells where it is or that it could
// not be made, and waits for a key.
void hacer_reporte(Contexto& ctx, DiscoAbierto& abierto, Reporte reporte) {
  Consola& c = ctx.consola;
  settime_reporte(ctx);
  const ResultadoReporte r = reporte(abierto, ctx.entorno, ctx.g.fecha);
  if (r.escrito) {
    c.linea("Reporte creado en:\n-------------");
    c.escribir(formato("%s\n-------------\n", r.ruta.c_str()));
    c.linea("Presione una tecla para continuar...");
  } else {
    c.escribir(formato("Error: no se pudo crear el reporte %s\n", r.ruta.c_str()));
  }
  c.esperar_tecla();
}

// One turn of the EXT3 menu; false when the user goes back.
bool menu_ext3(Contexto& ctx, DiscoAbierto& abierto) {
  Consola& c = ctx.consola;
  c.escribir(formato("%d. Reporte del Bitmap de tabla de i-nodos\n", 1));
  c.escribir(formato("%d. Reporte del Bitmap de bloque de datos\n", 2));
  c.escribir(formato("%d. Reporte de Bitácora.\n", 3));
  c.linea("\nMas");
  c.escribir(formato("%d. Regresar \n", 4));
  switch (c.leer_opcion(4)) {
    case 1:
      hacer_reporte(ctx, abierto, EXT3_reporte_inodos);
      return true;
    case 2:
      hacer_reporte(ctx, abierto, EXT3_reporte_bloques);
      return true;
    case 3:
      hacer_reporte(ctx, abierto, Bitacora_reporte);
      return true;
    default:
      return false;
  }
}

// One turn of the FAT menu; false when the user goes back or the login fails, which
// both leave `login` at 0.
bool menu_fat(Contexto& ctx, DiscoAbierto& abierto) {
  Consola& c = ctx.consola;
  if (ctx.g.login == 0) FATlogin(ctx, abierto, Lado::kActiva);
  if (ctx.g.login != 1) {
    ctx.g.login = 0;
    return false;
  }
  c.escribir(formato("%d. Reporte de Bloques de datos\n", 1));
  c.escribir(formato("%d. Reporte de Bitácora.\n", 2));
  c.linea("\nMas");
  c.escribir(formato("%d. Regresar \n", 3));
  switch (c.leer_opcion(3)) {
    case 1:
      hacer_reporte(ctx, abierto, FAT_reporte_datos);
      return true;
    case 2:
      hacer_reporte(ctx, abierto, Bitacora_reporte);
      return true;
    default:
      ctx.g.login = 0;
      return false;
  }
}

}  // namespace

bool inicializacion_reporte(Contexto& ctx) {
  if (asegurar_directorio(ctx, sistema_reporte)) return true;
  ctx.consola.linea("No se pudo crear el directorio reporte/");
  return false;
}

void reportes(Contexto& ctx, const Disco& disco) {
  Consola& c = ctx.consola;
  for (;;) {
    if (!inicializacion_reporte(ctx)) return;
    c.salto();
    c.linea(kLineaEstrellas);
    c.linea("REPORTES");
    c.linea(kLineaEstrellas);
    // One turn of the menu, its choice and its report are one action on one opening
    // of the disk.
    DiscoAbierto abierto = abrir_disco(ctx, disco);
    Mbr mbr = leer_mbr(abierto.imagen());
    bool seguir = false;
    if (mbr.es(Mbr::sistema_archivos, "EXT3")) {
      seguir = menu_ext3(ctx, abierto);
    } else if (mbr.es(Mbr::sistema_archivos, "FAT")) {
      seguir = menu_fat(ctx, abierto);
    }
    if (!seguir) return;
  }
}

}  // namespace tovarn
