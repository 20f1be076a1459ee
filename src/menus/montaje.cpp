// Mounting the active partition: the mount stamp, the FAT login, the navigator from the
// root, and the unmount stamp read anew from the image once the navigator returns.
#include "menus/montaje.h"

#include <string>

#include "disco/mbr.h"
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

Imagen abrir(Contexto& ctx, const Disco& disco) {
  set_disco(ctx, disco.texto(Disco::nombre));
  return Imagen(ctx.entorno.abrir(ctx.g.directorio));
}

// The number in the `id` of an EXT3 partition's first inode, its root folder.
long long raiz_ext3(Imagen& img, const Ext3Layout& l) {
  long long raiz = img.leer_registro<Inodo>(l.inodo(1)).numero(Inodo::id);
  l.comprobar_inodo(raiz);
  return raiz;
}

// Writes the current date into `campo` of the active partition's first record, read
// anew (the changes made while mounted have rewritten it), after `comprobar` has
// checked it.
template <class Registro>
void sellar(Contexto& ctx, const Disco& disco, const Campo& campo,
            void (*comprobar)(Imagen&, long long, Registro*)) {
  Imagen img = abrir(ctx, disco);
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

void montar_ext3(Contexto& ctx, const Disco& disco) {
  long long raiz = 0;
  {
    Imagen img = abrir(ctx, disco);
    long long inicio = ubicar_particion(img, 1).inicio;
    Superbloque sb;
    Ext3Layout l = abrir_ext3(img, inicio, &sb);
    raiz = raiz_ext3(img, l);
    settime(ctx);
    sb.poner(Superbloque::fecha_montaje, ctx.g.fecha);
    sb.poner(Superbloque::numero_montajes,
             contar_montaje(sb.numero(Superbloque::numero_montajes), Superbloque::numero_montajes));
    img.escribir_registro(inicio, sb);
  }
  std::string ruta = disco.texto(Disco::nombre) + "://";
  EXT3navegador(ctx, ruta, raiz, 1, -1, "", disco);
  sellar(ctx, disco, Superbloque::fecha_desmontaje, comprobar_ext3);
}

void montar_fat(Contexto& ctx, const Disco& disco) {
  {
    // The boot is checked before the login; the image is not held open across it.
    Imagen img = abrir(ctx, disco);
    abrir_fat(img, ubicar_particion(img, 1).inicio);
  }
  FATlogin(ctx, disco);
  if (ctx.g.login != 1) return;

  std::string ruta;
  long long raiz_espejo = 0;
  {
    Imagen img = abrir(ctx, disco);
    Mbr mbr = leer_mbr(img);
    long long inicio = ubicar_particion(mbr, 1, img).inicio;
    Boot boot;
    abrir_fat(img, inicio, &boot);
    // The mirror's root is read before the counter is written, so that a damaged
    // mirror stops the mount with nothing written.
    Particion espejo = ubicar_particion(mbr, 0, img);
    raiz_espejo = raiz_ext3(img, abrir_ext3(img, espejo.inicio));
    boot.poner(Boot::contador_montajes,
               contar_montaje(boot.numero(Boot::contador_montajes), Boot::contador_montajes));
    img.escribir_registro(inicio, boot);
    ruta = boot.texto(Boot::raiz) + "://";
  }
  FATnavegador(ctx, ruta, 1, -1, "", raiz_espejo, disco);
  sellar(ctx, disco, Boot::fecha_montaje, comprobar_fat);
}

}  // namespace

void montar_particion(Contexto& ctx, const Disco& disco) {
  FinDeMontaje fin{ctx.g};
  Mbr mbr;
  {
    Imagen img = abrir(ctx, disco);
    mbr = leer_mbr(img);
  }
  if (mbr.es(Mbr::sistema_archivos, "EXT3")) {
    montar_ext3(ctx, disco);
  } else if (mbr.es(Mbr::sistema_archivos, "FAT")) {
    montar_fat(ctx, disco);
  }
}

}  // namespace tovarn
