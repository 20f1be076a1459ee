// The mirrored changes of an active EXT3 partition: each checks both partitions, logs in
// to the FAT mirror, then changes the EXT3 partition and copies the change to it. All the
// steps of one change share one open image, its EXT3 steps one open partition
// (ext3/pasos.h) and its FAT steps another (fat/pasos.h).
//
// Every check (names, depth, room on both partitions and both journals) reads silently,
// the mirror's included: reading needs no login. The mirror's login comes right after
// them and before the first write on either partition, so that an input that ends during
// the login (or a run stopped there) leaves both partitions as they were. The login only
// reads and is asked until it succeeds, so the room found before it stays good.
#include <string>

#include "bitacora/bitacora.h"
#include "espejo/apertura.h"
#include "espejo/comun.h"
#include "espejo/espejo.h"
#include "espejo/ext3_lado.h"
#include "ext3/escritura.h"
#include "ext3/particion.h"
#include "ext3/pasos.h"
#include "fat/pasos.h"
#include "menus/ayudas.h"

namespace tovarn {

namespace {

using espejo::fecha_ahora;
using espejo::hay_lugar;
using espejo::login_espejo;
using espejo::nombre_libre_ext3;

constexpr const char* kSistema = "EXT3";

// Whether the FAT mirror holds the folder the navigator paired with this view.
bool espejo_en_carpeta(PasosFat& fat, long long nivel, const std::string& padre) {
  return padre != kPadreSinEspejo && espejo::fat_carpeta_existe(fat, nivel, padre);
}

void crear_carpeta(Contexto& ctx, DiscoAbierto& abierto, long long inodo, long long nivel,
                   const std::string& padre, const std::string& ruta, const Disco& disco) {
  Consola& c = ctx.consola;
  auto leido = espejo::pedir_nombre(c, "Ingrese nombre de la carpeta:");
  if (!leido) return;
  const std::string& nombre = *leido;
  PasosEnCarpeta pasos(abierto, Lado::kActiva, inodo);
  if (!nombre_libre_ext3(c, pasos.repetidos(nombre))) return;
  PasosFat fat(abierto, Lado::kEspejo);
  if (!espejo::carpeta_unica_en_fat(c, fat.existe_carpeta_nivel(nombre, nivel))) return;
  if (!espejo::profundidad_valida(c, nivel)) return;
  c.linea("Guardando...");

  bool espejo = espejo_en_carpeta(fat, nivel, padre);
  bool espacio = pasos.hay_espacio(nombre, true, 0) && (!espejo || fat.hay_espacio_crear(-1));
  if (!hay_lugar(ctx, abierto, espacio, true, espejo)) return;
  login_espejo(ctx, abierto);

  std::string descripcion = "Carpeta creada: " + nombre;
  registrar(ctx, abierto, Lado::kActiva, "Crear carpeta", 1, ruta, descripcion);
  pasos.crear_carpeta(nombre, fecha_ahora(ctx));
  if (espejo) {
    settime(ctx);
    fat.crear_carpeta(nombre, nivel, padre, ctx.g.fecha);
    registrar(ctx, abierto, Lado::kEspejo, "COPIA:Crear carpeta", 1, ruta, descripcion);
  }
  c.linea("Se creo el directorio exitosamente");
}

void crear_archivo(Contexto& ctx, DiscoAbierto& abierto, long long inodo, long long nivel,
                   const std::string& padre, const std::string& ruta, const Disco& disco) {
  Consola& c = ctx.consola;
  auto leido = espejo::pedir_nombre(c, "Ingrese nombre del archivo:");
  if (!leido) return;
  const std::string& nombre = *leido;
  PasosEnCarpeta pasos(abierto, Lado::kActiva, inodo);
  if (!nombre_libre_ext3(c, pasos.repetidos(nombre))) return;
  if (!espejo::profundidad_valida(c, nivel)) return;
  c.linea("Ingrese contenido:");
  std::string contenido = c.leer_resto_linea();

  long long largo = espejo::longitud(contenido);
  PasosFat fat(abierto, Lado::kEspejo);
  bool espejo = espejo_en_carpeta(fat, nivel, padre);
  bool espacio =
      pasos.hay_espacio(nombre, false, largo) && (!espejo || fat.hay_espacio_crear(largo));
  if (!hay_lugar(ctx, abierto, espacio, true, espejo)) return;
  login_espejo(ctx, abierto);

  std::string descripcion = "Archivo creado: " + nombre + " Contenido: " + contenido;
  registrar(ctx, abierto, Lado::kActiva, "Crear archivo", 0, ruta, descripcion);
  pasos.crear_archivo(nombre, contenido, fecha_ahora(ctx));
  if (espejo) {
    registrar(ctx, abierto, Lado::kEspejo, "COPIA:Crear archivo", 0, ruta, descripcion);
    settime(ctx);
    fat.crear_archivo(nombre, contenido, nivel, padre, ctx.g.fecha);
  }
  c.linea("Se creo el archivo exitosamente");
}

}  // namespace

void EXT3crear_data(Contexto& ctx, std::string_view tipo, long long inodo, long long nivel,
                    const std::string& padre, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  espejo::banner(ctx.consola, kSistema, tipo == "dir" ? "CREAR DIRECTORIO" : "CREAR ARCHIVO");
  if (tipo == "dir") {
    crear_carpeta(ctx, abierto, inodo, nivel, padre, ruta, disco);
  } else if (tipo == "file") {
    crear_archivo(ctx, abierto, inodo, nivel, padre, ruta, disco);
  }
}

void EXT3eliminar_data(Contexto& ctx, std::string_view tipo, long long inodo, long long nivel,
                       const std::string& padre, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  auto leido = espejo::dialogo_eliminar(ctx.consola, kSistema, tipo);
  if (!leido) return;
  const std::string& nombre = *leido;
  bool es_carpeta = tipo == "dir";

  // A deletion frees room; it needs a journal slot only where it will find its entry.
  PasosEnCarpeta pasos(abierto, Lado::kActiva, inodo);
  bool activa = pasos.tiene(nombre, es_carpeta);
  PasosFat fat(abierto, Lado::kEspejo);
  bool espejo = padre != kPadreSinEspejo &&
                espejo::tiene(fat.buscar_entrada(nivel, padre, nombre), es_carpeta);
  if (!hay_lugar(ctx, abierto, true, activa, espejo)) return;
  login_espejo(ctx, abierto);

  espejo::ext3_eliminar(ctx, abierto, Lado::kActiva, pasos, tipo, nombre, ruta);
  if (espejo) espejo::eliminar_en_fat(ctx, abierto, fat, nombre, nivel, padre, es_carpeta, ruta);
}

void EXT3renombrar_data(Contexto& ctx, long long inodo, long long nivel, const std::string& padre,
                        const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  auto nombres = espejo::dialogo_renombrar(ctx.consola, kSistema);
  if (!nombres) return;
  const auto& [viejo, nuevo] = *nombres;
  PasosEnCarpeta pasos(abierto, Lado::kActiva, inodo);
  if (!nombre_libre_ext3(ctx.consola, pasos.repetidos(nuevo))) return;
  ctx.consola.linea("Renombrando archivo...");
  std::string path = ruta + viejo;

  // The FAT mirror renames in place; the EXT3 folder content may grow.
  bool activa = pasos.tiene(viejo, false);
  PasosFat fat(abierto, Lado::kEspejo);
  bool espejo =
      padre != kPadreSinEspejo && espejo::tiene(fat.buscar_entrada(nivel, padre, viejo), false);
  bool espacio = pasos.hay_espacio_renombrar(viejo, nuevo);
  if (!hay_lugar(ctx, abierto, espacio, activa, espejo)) return;
  login_espejo(ctx, abierto);

  espejo::ext3_renombrar(ctx, abierto, Lado::kActiva, pasos, viejo, nuevo, path);
  if (espejo) espejo::renombrar_en_fat(ctx, abierto, fat, viejo, nuevo, nivel, padre, path);
}

void EXT3editar_data(Contexto& ctx, long long inodo, long long nivel, const std::string& nombre,
                     long long primer_bloque, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  std::string contenido = espejo::dialogo_editar(ctx.consola);

  long long largo = espejo::longitud(contenido);
  PasosFat fat(abierto, Lado::kEspejo);
  bool espejo = nombre != kPadreSinEspejo && fat.archivo_existe(nivel, nombre, primer_bloque);
  // The check and the change share one partition: the mirror's checks, the journal room
  // and the mirror's login between them only read.
  ParticionExt3 activa(abierto, Lado::kActiva);
  bool espacio = hay_espacio_editar_en(activa, inodo, largo) &&
                 (!espejo || fat.hay_espacio_editar(nivel, nombre, primer_bloque, largo));
  if (!hay_lugar(ctx, abierto, espacio, true, espejo)) return;
  login_espejo(ctx, abierto);

  std::string descripcion = "nuevo texto: " + contenido;
  editar_en(activa, contenido, inodo, fecha_ahora(ctx));
  registrar(ctx, abierto, Lado::kActiva, "Editar archivo", 0, ruta, descripcion);
  if (espejo) {
    registrar(ctx, abierto, Lado::kEspejo, "COPIA:Editar archivo", 0, ruta, descripcion);
    settime(ctx);
    fat.editar(contenido, nivel, nombre, primer_bloque, ctx.g.fecha);
  }
  ctx.consola.linea("Archivo editado correctamente");
}

}  // namespace tovarn
