// The boot record display and the active partition's system data display.
#include "menus/mostrar.h"

#include "bitacora/bitacora.h"
#include "disco/mbr.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"
#include "registros/ext3.h"
#include "registros/fat.h"

namespace tovarn {

namespace {

// Pairs one printed line with the field it shows. The plantilla goes to formato with a single C
// string as its argument, so it must hold exactly one "%s" and no other conversion, even when the
// field is a number.
struct Etiqueta {
  const char* plantilla;  // one "%s" for the field's text
  Campo campo;
};

// Rows print in the order they stand here. Superbloque::siguiente_log_libre has no row:
// mostrar_superbloque prints that line itself, from the slot that Bitacora_nextfree finds in the
// journal and not from the stored field.
constexpr Etiqueta kSuperbloque[] = {
    {"Cantidad de inodos:%s\n", Superbloque::cantidad_inodos},
    {"Cantidad de bloques:%s\n", Superbloque::cantidad_bloques},
    {"Cantidad de logs:%s\n", Superbloque::cantidad_logs},
    {"Tamaño de cada bloque (Bytes):%s\n", Superbloque::tamano_bloque},
    {"Firma del disco:%s\n", Superbloque::firma_disco},
    {"Bloques libres:%s\n", Superbloque::bloques_libres},
    {"Inodos libres:%s\n", Superbloque::inodos_libres},
    {"Logs libres:%s\n", Superbloque::logs_libres},
    {"Fecha de creacion del sistema:%s\n", Superbloque::fecha_creacion},
    {"Ultima fecha de montaje:%s\n", Superbloque::fecha_montaje},
    {"Ultima fecha desmontaje:%s\n", Superbloque::fecha_desmontaje},
    {"Numero de montajes:%s\n", Superbloque::numero_montajes},
    {"Inicio de bitacora:%s\n", Superbloque::inicio_bitacora},
    {"Inicio de inodos:%s\n", Superbloque::inicio_inodos},
    {"Inicio de bloques:%s\n", Superbloque::inicio_bloques},
    {"Bitmap, siguiente inodo libre:%s\n", Superbloque::siguiente_inodo_libre},
    {"Bitmap, siguiente bloque libre:%s\n", Superbloque::siguiente_bloque_libre},
};

// The boot's fields after the password line.
constexpr Etiqueta kBoot[] = {
    {"Tamaño en bytes del sistema:%s\n", Boot::tamano_sistema},
    {"Cantidad de tablas usadas:%s\n", Boot::tablas_usadas},
    {"Cantidad de bloques usados:%s\n", Boot::bloques_usados},
    {"Cantidad de logs usados:%s\n", Boot::logs_usados},
    {"Siguiente tabla libre:%s\n", Boot::siguiente_tabla_libre},
    {"Siguiente bloque libre:%s\n", Boot::siguiente_bloque_libre},
    {"Siguiente log libre:%s\n", Boot::siguiente_log_libre},
    {"Cantidad de tablas libres:%s\n", Boot::tablas_libres},
    {"Cantidad de bloques libres:%s\n", Boot::bloques_libres},
    {"Cantidad de log libres:%s\n", Boot::logs_libres},
    {"Fecha de creacion del sistema:%s\n", Boot::fecha_creacion},
    {"Fecha de ultimo montaje:%s\n", Boot::fecha_montaje},
    {"Contador de montajes:%s\n", Boot::contador_montajes},
    {"Inicio de tablas:%s\n", Boot::inicio_tablas},
    {"Inicio de bloques:%s\n", Boot::inicio_bloques},
    {"Inicio de log:%s\n", Boot::inicio_log},
    {"Tamaño de tabla en bytes:%s\n", Boot::tamano_tabla},
    {"Tamaño de bloque en bytes:%s\n", Boot::tamano_bloque},
};

// Works for any record that offers texto(campo), so the boot record, the superblock and the FAT
// boot share it. The field is printed as text without being parsed as a number.
template <class R>
void mostrar_campo(Consola& c, const R& r, const char* plantilla, const Campo& campo) {
  // The temporary string from texto lives until the end of this full expression, so its c_str() is
  // still valid while formato reads it.
  c.escribir(formato(plantilla, r.texto(campo).c_str()));
}

// N is deduced from the table passed in, so a row added to kSuperbloque or kBoot is printed with
// no count to update.
template <class R, std::size_t N>
void mostrar_campos(Consola& c, const R& r, const Etiqueta (&etiquetas)[N]) {
  for (const Etiqueta& e : etiquetas) mostrar_campo(c, r, e.plantilla, e.campo);
}

void pausa(Consola& c) {
  c.linea("\nPresione cualquier tecla para continuar");
  c.esperar_tecla();
}

// Needs the open disk besides the record already read, because the last line comes from a search
// of the journal of the active side.
void mostrar_superbloque(Contexto& ctx, DiscoAbierto& abierto, const Superbloque& sb) {
  // The next slot is found before anything is printed, so that a damaged journal
  // stops the display before its first line.
  int siguiente_log = Bitacora_nextfree(abierto, Lado::kActiva);
  Consola& c = ctx.consola;
  c.linea("\nSuperbloque:");
  mostrar_campos(c, sb, kSuperbloque);
  // The slot is an int, hence "%d"; the table rows print field text with "%s".
  c.escribir(formato("Siguiente log libre:%d\n", siguiente_log));
}

// Works from the record alone and reads nothing more from the image. Raiz, Usuario and the
// password line are printed outside kBoot because the password needs its own treatment and has to
// come before the table's rows.
void mostrar_boot(Consola& c, const Boot& boot) {
  c.linea("\nBoot:");
  mostrar_campo(c, boot, "Raiz:%s\n", Boot::raiz);
  mostrar_campo(c, boot, "Usuario:%s\n", Boot::usuario);
  // Neither the password's characters nor its length are ever shown.
  c.linea(boot.texto(Boot::password).empty() ? "Password:" : "Password:********");
  mostrar_campos(c, boot, kBoot);
  // This size goes through numero and is printed with "%lld", so what appears is the parsed value
  // and not the field's stored text.
  c.escribir(formato("Tamaño de log en bytes:%lld\n", boot.numero(Boot::tamano_log)));
}

}  // namespace

// Copies the boot record out and lets go of the disk before printing, so the disk is not held
// while the person reads. If the opening or the read throws, not even the heading has been shown.
void mostrar_mbr(Contexto& ctx, const Disco& disco) {
  Consola& c = ctx.consola;
  Mbr mbr;
  {
    DiscoAbierto abierto = abrir_disco(ctx, disco);
    mbr = leer_mbr(abierto.imagen());
  }
  c.salto();
  c.linea(kLineaEstrellas);
  c.linea("INFORMACION MBR ");
  c.linea(kLineaEstrellas);
  c.linea("\nPARTICION ACTIVA:");
  mostrar_campo(c, mbr, "Byte de inicio de particion:%s\n", Mbr::inicio_activa);
  mostrar_campo(c, mbr, "Sistema de archivos:%s\n", Mbr::sistema_archivos);
  mostrar_campo(c, mbr, "Tipo de particion:%s\n", Mbr::tipo_particion);
  mostrar_campo(c, mbr, "Activa:%s\n", Mbr::activa);
  mostrar_campo(c, mbr, "Tamaño en Bytes:%s\n", Mbr::tamano_particion);
  c.linea("\nPARTICION RAID:");
  mostrar_campo(c, mbr, "Byte de inicio de particion:%s\n", Mbr::inicio_raid);
  // The second partition's file system is not read from a field of its own but derived as the
  // opposite of the active one: an active "EXT3" gives FAT here, and any other text gives EXT3.
  // The type and size lines below reuse the same fields as the active partition, since both share
  // them.
  c.linea(mbr.es(Mbr::sistema_archivos, "EXT3") ? "Sistema de archivos:FAT"
                                                : "Sistema de archivos:EXT3");
  mostrar_campo(c, mbr, "Tipo de particion:%s\n", Mbr::tipo_particion);
  // Fixed text, not a field: the partition described in this half is the one that is not active.
  c.linea("Activa:0");
  mostrar_campo(c, mbr, "Tamaño en Bytes:%s\n", Mbr::tamano_particion);
  pausa(c);
}

// Unlike mostrar_mbr, this prints its heading before opening the disk, so a failure to open or
// read it comes after the heading is on screen.
void mostrar_datos_sistema(Contexto& ctx, const Disco& disco) {
  Consola& c = ctx.consola;
  c.salto();
  c.linea(kLineaEstrellas);
  c.linea("DATOS ACTUALES DEL SISTEMA: ");
  c.linea(kLineaEstrellas);
  {
    // The disk stays open while the data is printed because mostrar_superbloque still searches the
    // journal through it. The block ends before pausa, so the disk is not held during the wait for
    // a key.
    DiscoAbierto abierto = abrir_disco(ctx, disco);
    Imagen& img = abierto.imagen();
    // The 1 asks for the active partition; 0 would locate its mirror. The system found here
    // decides which record type is read at p.inicio, as the two layouts differ.
    Particion p = ubicar_particion(img, 1);
    if (p.sistema == SistemaArchivos::kExt3) {
      mostrar_superbloque(ctx, abierto, img.leer_registro<Superbloque>(p.inicio));
    } else {
      mostrar_boot(c, img.leer_registro<Boot>(p.inicio));
    }
  }
  pausa(c);
}

}  // namespace tovarn
