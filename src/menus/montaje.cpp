// Mounting the active partition: the mount stamp, the FAT login, the navigator from the
// root, and the unmount stamp read anew from the image once the navigator returns.
#include "menus/montaje.h"

#include <optional>
#include <string>

#include "disco/mbr.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"
#include "menus/ext3_navegador.h"
#include "menus/fat_login.h"
#include "menus/fat_navegador.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"

namespace tovarn {

namespace {

// The mount counter plus one. A counter already at the largest number its field holds
// (or below 0) was not written by the program: it is damage, reported before any write.
long long contar_montaje(long long actual, const Campo& campo) {
  long long maximo = 1;
  for (std::size_t i = 0; i < campo.ancho; ++i) maximo *= 10;
  if (actual < 0 || actual + 1 >= maximo) {
    throw DiscoDanado("contador de montajes fuera de rango: " + std::to_string(actual));
  }
  return actual + 1;
}

// The number in the `id` of an EXT3 partition's first inode, its root folder.
long long raiz_ext3(Imagen& img, const Ext3Layout& l) {
  long long raiz = img.leer_registro<Inodo>(l.inodo(1)).numero(Inodo::id);
  l.comprobar_inodo(raiz);
  return raiz;
}

// Writes the current date into `campo` of the active partition's first record, read
// anew on a new opening of the disk (the changes made while mounted have rewritten it),
// after `comprobar` has checked it.
template <class Registro>
void sellar(Contexto& ctx, const Disco& disco, const Campo& campo,
            void (*comprobar)(Imagen&, long long, Registro*)) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  Imagen& img = abierto.imagen();
  long long inicio = ubicar_particion(img, 1).inicio;
  Registro r;
  comprobar(img, inicio, &r);
  settime(ctx);
  r.poner(campo, ctx.g.fecha);
  img.escribir_registro(inicio, r);
}

void comprobar_ext3(Imagen& img, long long inicio, Superbloque* sb) {
  abrir_ext3(img, inicio, sb);
}
void comprobar_fat(Imagen& img, long long inicio, Boot* boot) {
  abrir_fat(img, inicio, boot);
}

// Leaves `login` at 0 however the mount ends, so that the next one asks again.
struct FinDeMontaje {
  Globales& g;
  ~FinDeMontaje() { g.login = 0; }
};

// Where the navigator starts once the partition is mounted.
struct Montada {
  std::string ruta;
  long long raiz = 0;  // EXT3: the root's inode; FAT: the mirror's root inode
};

// Stamps the mount of the active EXT3 partition.
Montada montar_ext3(Contexto& ctx, DiscoAbierto& abierto) {
  Imagen& img = abierto.imagen();
  long long inicio = ubicar_particion(img, 1).inicio;
  Superbloque sb;
  Ext3Layout l = abrir_ext3(img, inicio, &sb);
  long long raiz = raiz_ext3(img, l);
  settime(ctx);
  sb.poner(Superbloque::fecha_montaje, ctx.g.fecha);
  sb.poner(Superbloque::numero_montajes,
           contar_montaje(sb.numero(Superbloque::numero_montajes), Superbloque::numero_montajes));
  img.escribir_registro(inicio, sb);
  return {abierto.nombre() + "://", raiz};
}

// Checks the active FAT partition's boot, runs the login and, when it succeeds, counts
// the mount; nothing when it fails.
std::optional<Montada> montar_fat(Contexto& ctx, DiscoAbierto& abierto) {
  Imagen& img = abierto.imagen();
  // The boot is checked before the login.
  abrir_fat(img, ubicar_particion(img, 1).inicio);
  FATlogin(ctx, abierto, Lado::kActiva);
  if (ctx.g.login != 1) return std::nullopt;

  Mbr mbr = leer_mbr(img);
  long long inicio = ubicar_particion(mbr, 1, img).inicio;
  Boot boot;
  abrir_fat(img, inicio, &boot);
  // The mirror's root is read before the counter is written, so that a damaged
  // mirror stops the mount with nothing written.
  Particion espejo = ubicar_particion(mbr, 0, img);
  long long raiz_espejo = raiz_ext3(img, abrir_ext3(img, espejo.inicio));
  boot.poner(Boot::contador_montajes,
             contar_montaje(boot.numero(Boot::contador_montajes), Boot::contador_montajes));
  img.escribir_registro(inicio, boot);
  return Montada{boot.texto(Boot::raiz) + "://", raiz_espejo};
}

}  // namespace

void montar_particion(Contexto& ctx, const Disco& disco) {
  FinDeMontaje fin{ctx.g};
  // The mount is one action on its own opening of the disk, closed before the navigator
  // (whose every showing opens it anew), and so is the unmount stamp after it.
  bool ext3 = false;
  std::optional<Montada> montada;
  {
    DiscoAbierto abierto = abrir_disco(ctx, disco);
    Mbr mbr = leer_mbr(abierto.imagen());
    if (mbr.es(Mbr::sistema_archivos, "EXT3")) {
      ext3 = true;
      montada = montar_ext3(ctx, abierto);
    } else if (mbr.es(Mbr::sistema_archivos, "FAT")) {
      montada = montar_fat(ctx, abierto);
    }
  }
  if (!montada) return;
  if (ext3) {
    EXT3navegador(ctx, montada->ruta, montada->raiz, 1, -1, "", disco);
    sellar(ctx, disco, Superbloque::fecha_desmontaje, comprobar_ext3);
  } else {
    FATnavegador(ctx, montada->ruta, 1, -1, "", montada->raiz, disco);
    sellar(ctx, disco, Boot::fecha_montaje, comprobar_fat);
  }
}

}  // namespace tovarn
