// The partition dialogues: creating both partitions and re-formatting them.
#include "menus/particiones.h"

#include <string>

#include "disco/mbr.h"
#include "ext3/formato.h"
#include "menus/ayudas.h"
#include "menus/fat_formato.h"
#include "menus/menu_disco.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"

namespace tovarn {

namespace {

struct Orden {
  bool ext3_primero;
  const char* sistema;  // the file system named in the boot record: the first one's
  const char* primero;  // the progress lines of the first and the second formatter
  const char* segundo;
};

// Checks that two partitions of `tamano` bytes, laid out in this order from 132, each
// hold at least one record and end inside the image. A size that leaves no room is
// never formatted: it can only come from a damaged header or boot record.
void comprobar_espacio(Contexto& ctx, const Disco& disco, long long tamano, bool ext3_primero) {
  long long n_ext3 = Ext3Layout::n_para_tamano(tamano);
  long long n_fat = FatLayout::n_para_tamano(tamano);
  if (n_ext3 < 1 || n_fat < 1) {
    throw DiscoDanado("tamaño de particion sin espacio: " + std::to_string(tamano));
  }
  long long usa_ext3 = Ext3Layout::para(0, n_ext3).usados();
  long long usa_fat = FatLayout::para(0, n_fat).usados();
  long long primera = ext3_primero ? usa_ext3 : usa_fat;
  long long segunda = ext3_primero ? usa_fat : usa_ext3;
  set_disco(ctx, disco.texto(Disco::nombre));
  Imagen img(ctx.entorno.abrir(ctx.g.directorio));
  if (!img.contiene(primera + kSeparacionParticiones, segunda)) {
    throw DiscoDanado("las particiones de " + std::to_string(tamano) +
                      " bytes no caben en el disco");
  }
}

long long formatear_ext3(Contexto& ctx, long long tamano, long long inicio, const Disco& disco) {
  long long usados = 0;
  {
    set_disco(ctx, disco.texto(Disco::nombre));
    Imagen img(ctx.entorno.abrir(ctx.g.directorio));
    usados = ext(img, tamano, inicio, [&ctx] {
      settime(ctx);
      return ctx.g.fecha;
    });
  }
  ctx.consola.linea("Particion ext3 creada exitosamente!");
  return usados;
}

long long formatear(Contexto& ctx, bool ext3, long long tamano, long long inicio,
                    const Disco& disco) {
  return ext3 ? formatear_ext3(ctx, tamano, inicio, disco) : fat(ctx, tamano, inicio, disco);
}

// Lays out both partitions in the given order and writes the boot record.
void disponer(Contexto& ctx, const Disco& disco, long long tamano, const Orden& orden) {
  Consola& c = ctx.consola;
  c.linea(orden.primero);
  long long usados = formatear(ctx, orden.ext3_primero, tamano, kInicioPrimeraParticion, disco);
  long long inicio_raid = usados + kSeparacionParticiones;
  c.linea("......");
  c.linea(orden.segundo);
  formatear(ctx, !orden.ext3_primero, tamano, inicio_raid, disco);
  c.linea("......");
  c.linea("Configurando gestor de arranque...");
  arranque(ctx, kInicioPrimeraParticion, inicio_raid, orden.sistema, "Primaria", 1, tamano, disco);
}

void encabezado(Consola& c, const char* titulo, const Disco& disco) {
  c.salto();
  c.linea(kLineaEstrellas);
  c.linea(titulo);
  c.escribir(formato("DISCO: %s \n", disco.texto(Disco::nombre).c_str()));
  c.linea("**********************\n");
}

}  // namespace

void crear_particion_opciones(Contexto& ctx, const Disco& disco) {
  Consola& c = ctx.consola;
  for (;;) {
    encabezado(c, "CREANDO PARTICION", disco);
    c.linea("Opciones: ");
    c.linea("1. EXT3 - FAT ");
    c.linea("2. FAT - EXT3 ");
    c.linea("3. Regresar ");
    int opcion = c.leer_numero();
    long long tamano = ((disco.numero(Disco::tamano) * (1LL << 20)) - kInicioPrimeraParticion) / 2;
    if (opcion == 1 || opcion == 2) {
      bool ext3_primero = opcion == 1;
      comprobar_espacio(ctx, disco, tamano, ext3_primero);
      c.linea("......");
      disponer(ctx, disco, tamano,
               ext3_primero
                   ? Orden{true, "EXT3", "Creando particion EXT3...", "Creando particion FAT..."}
                   : Orden{false, "FAT", "Creando particion FAT...", "Creando particion EXT3..."});
      c.linea("\nParticiones creadas");
      return;
    }
    if (opcion == 3) {
      c.linea("Regresando...");
      return;
    }
    c.linea("Error");
  }
}

void formatear_particion(Contexto& ctx, const Disco& disco) {
  Consola& c = ctx.consola;
  for (;;) {
    encabezado(c, "FORMATEO DE PARTICIONES", disco);
    c.linea("Desea formatear las particiones? ");
    c.linea("1. Si ");
    c.linea("2. No ");
    int opcion = c.leer_numero();
    set_disco(ctx, disco.texto(Disco::nombre));
    Mbr mbr;
    {
      Imagen img(ctx.entorno.abrir(ctx.g.directorio));
      mbr = leer_mbr(img);
    }
    long long tamano = mbr.numero(Mbr::tamano_particion);
    if (opcion == 1) {
      bool ext3_primero = mbr.es(Mbr::sistema_archivos, "EXT3");
      comprobar_espacio(ctx, disco, tamano, ext3_primero);
      c.linea("......");
      {
        // The formatters count the partitions back up to two.
        Imagen img(ctx.entorno.abrir(ctx.g.directorio));
        Disco cabecera = img.leer_registro<Disco>(0);
        cabecera.poner(Disco::particiones, "0");
        img.escribir_registro(0, cabecera);
      }
      disponer(ctx, disco, tamano,
               ext3_primero ? Orden{true, "EXT3", "Formateando particion EXT3...",
                                    "Formateando particion FAT..."}
                            : Orden{false, "FAT", "Formateando particion FAT...",
                                    "Formateando particion EXT3..."});
      c.linea("\nParticiones formateadas");
      return;
    }
    if (opcion == 2) {
      c.linea("Regresando...");
      return;
    }
    c.linea("Error");
  }
}

}  // namespace tovarn
