// The partition dialogues: creating both partitions and re-formatting them.
#include "menus/particiones.h"

#include <string>

#include "disco/mbr.h"
#include "ext3/formato.h"
#include "menus/apertura.h"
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

// What two partitions of `tamano` bytes, laid out in this order from 132, use: each
// must hold at least one record. A size that leaves no room is never formatted: it can
// only come from a damaged header or boot record.
struct Espacio {
  long long primera;
  long long segunda;
};

Espacio espacio_de(long long tamano, bool ext3_primero) {
  long long n_ext3 = Ext3Layout::n_para_tamano(tamano);
  long long n_fat = FatLayout::n_para_tamano(tamano);
  if (n_ext3 < 1 || n_fat < 1) {
    throw DiscoDanado("tamaño de particion sin espacio: " + std::to_string(tamano));
  }
  long long usa_ext3 = Ext3Layout::para(0, n_ext3).usados();
  long long usa_fat = FatLayout::para(0, n_fat).usados();
  return ext3_primero ? Espacio{usa_ext3, usa_fat} : Espacio{usa_fat, usa_ext3};
}

// Checks that both partitions end inside the image.
void comprobar_espacio(DiscoAbierto& abierto, long long tamano, const Espacio& e) {
  if (!abierto.imagen().contiene(e.primera + kSeparacionParticiones, e.segunda)) {
    throw DiscoDanado("las particiones de " + std::to_string(tamano) +
                      " bytes no caben en el disco");
  }
}

long long formatear_ext3(Contexto& ctx, DiscoAbierto& abierto, long long tamano, long long inicio) {
  long long usados = ext(abierto.imagen(), tamano, inicio, [&ctx] {
    settime(ctx);
    return ctx.g.fecha;
  });
  ctx.consola.linea("Particion ext3 creada exitosamente!");
  return usados;
}

long long formatear(Contexto& ctx, DiscoAbierto& abierto, bool ext3, long long tamano,
                    long long inicio) {
  return ext3 ? formatear_ext3(ctx, abierto, tamano, inicio) : fat(ctx, abierto, tamano, inicio);
}

// Lays out both partitions in the given order and writes the boot record.
void disponer(Contexto& ctx, DiscoAbierto& abierto, long long tamano, const Orden& orden) {
  Consola& c = ctx.consola;
  c.linea(orden.primero);
  long long usados = formatear(ctx, abierto, orden.ext3_primero, tamano, kInicioPrimeraParticion);
  long long inicio_raid = usados + kSeparacionParticiones;
  c.linea("......");
  c.linea(orden.segundo);
  formatear(ctx, abierto, !orden.ext3_primero, tamano, inicio_raid);
  c.linea("......");
  c.linea("Configurando gestor de arranque...");
  arranque(ctx, abierto, kInicioPrimeraParticion, inicio_raid, orden.sistema, "Primaria", 1,
           tamano);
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
      const Espacio espacio = espacio_de(tamano, ext3_primero);
      // The disk has no partitions yet: nothing of its boot record is read, and the
      // partitions are laid out at the offsets the layout gives.
      DiscoAbierto abierto = abrir_disco(ctx, disco);
      comprobar_espacio(abierto, tamano, espacio);
      c.linea("......");
      disponer(ctx, abierto, tamano,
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
    DiscoAbierto abierto = abrir_disco(ctx, disco);
    Imagen& img = abierto.imagen();
    Mbr mbr = leer_mbr(img);
    long long tamano = mbr.numero(Mbr::tamano_particion);
    if (opcion == 1) {
      bool ext3_primero = mbr.es(Mbr::sistema_archivos, "EXT3");
      comprobar_espacio(abierto, tamano, espacio_de(tamano, ext3_primero));
      c.linea("......");
      {
        // The formatters count the partitions back up to two.
        Disco cabecera = img.leer_registro<Disco>(0);
        cabecera.poner(Disco::particiones, "0");
        img.escribir_registro(0, cabecera);
      }
      disponer(ctx, abierto, tamano,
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
