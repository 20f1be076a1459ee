// The mirrored changes of an active FAT partition: each changes the FAT partition, then
// copies the change to the EXT3 mirror. The FAT family asks no login: its mirror is EXT3.
// All the steps of one change share one open image.
#include <string>

#include "bitacora/bitacora.h"
#include "espejo/apertura.h"
#include "espejo/comun.h"
#include "espejo/espejo.h"
#include "espejo/ext3_lado.h"
#include "ext3/escritura.h"
#include "fat/pasos.h"
#include "menus/ayudas.h"

namespace tovarn {

namespace {

using espejo::fecha_ahora;
using espejo::hay_lugar;

constexpr const char* kSistema = "FAT";

// Whether the EXT3 mirror holds the folder the navigator paired with this view.
bool espejo_en_carpeta(DiscoAbierto& abierto, long long inodo_espejo) {
  return espejo::ext3_es(abierto, Lado::kEspejo, inodo_espejo, "dir");
}

// The steps in the EXT3 mirror's folder `inodo_espejo`.
PasosEnCarpeta pasos_espejo(DiscoAbierto& abierto, long long inodo_espejo) {
  return PasosEnCarpeta(abierto, Lado::kEspejo, inodo_espejo);
}

void crear_carpeta(Contexto& ctx, DiscoAbierto& abierto, long long nivel, const std::string& padre,
                   long long inodo_espejo, const std::string& ruta, const Disco& disco) {
  Consola& c = ctx.consola;
  auto leido = espejo::pedir_nombre(c, "Ingrese nombre de la carpeta:");
  if (!leido) return;
  const std::string& nombre = *leido;
  // One pass over the table answers both name rules.
  PasosFat fat(abierto, Lado::kActiva);
  bool carpeta_en_nivel = false;
  if (espejo::repetido_en_fat(c, fat, nivel, padre, nombre, carpeta_en_nivel) == 1) return;
  if (!espejo::carpeta_unica_en_fat(c, carpeta_en_nivel)) return;
  if (!espejo::profundidad_valida(c, nivel)) return;
  c.linea("Guardando...");

  bool espejo = espejo_en_carpeta(abierto, inodo_espejo);
  bool espacio = fat.hay_espacio_crear(-1) &&
                 (!espejo || pasos_espejo(abierto, inodo_espejo).hay_espacio(nombre, true, 0));
  if (!hay_lugar(ctx, abierto, espacio, true, espejo)) return;

  std::string descripcion = "Carpeta creada: " + nombre;
  settime(ctx);
  fat.crear_carpeta(nombre, nivel, padre, ctx.g.fecha);
  if (espejo) pasos_espejo(abierto, inodo_espejo).crear_carpeta(nombre, fecha_ahora(ctx));
  registrar(ctx, abierto, Lado::kActiva, "Crear carpeta", 1, ruta, descripcion);
  if (espejo) registrar(ctx, abierto, Lado::kEspejo, "COPIA:Crear carpeta", 1, ruta, descripcion);
  c.linea("Se creo el directorio exitosamente");
}

void crear_archivo(Contexto& ctx, DiscoAbierto& abierto, long long nivel, const std::string& padre,
                   long long inodo_espejo, const std::string& ruta, const Disco& disco) {
  Consola& c = ctx.consola;
  auto leido = espejo::pedir_nombre(c, "Ingrese nombre del archivo:");
  if (!leido) return;
  const std::string& nombre = *leido;
  PasosFat fat(abierto, Lado::kActiva);
  bool carpeta_en_nivel = false;
  if (espejo::repetido_en_fat(c, fat, nivel, padre, nombre, carpeta_en_nivel) == 1) return;
  if (!espejo::profundidad_valida(c, nivel)) return;
  c.linea("Ingrese contenido:");
  std::string contenido = c.leer_resto_linea();

  long long largo = espejo::longitud(contenido);
  bool espejo = espejo_en_carpeta(abierto, inodo_espejo);
  bool espacio = fat.hay_espacio_crear(largo) &&
                 (!espejo || pasos_espejo(abierto, inodo_espejo).hay_espacio(nombre, false, largo));
  if (!hay_lugar(ctx, abierto, espacio, true, espejo)) return;

  std::string descripcion = "Archivo creado: " + nombre + " Contenido: " + contenido;
  settime(ctx);
  fat.crear_archivo(nombre, contenido, nivel, padre, ctx.g.fecha);
  if (espejo) {
    pasos_espejo(abierto, inodo_espejo).crear_archivo(nombre, contenido, fecha_ahora(ctx));
  }
  registrar(ctx, abierto, Lado::kActiva, "Crear archivo", 0, ruta, descripcion);
  if (espejo) registrar(ctx, abierto, Lado::kEspejo, "COPIA:Crear archivo", 0, ruta, descripcion);
  c.linea("Se creo el archivo exitosamente");
}

bool espacio_editar_espejo(DiscoAbierto& abierto, long long inodo_espejo, long long largo) {
  ParticionExt3 particion(abierto, Lado::kEspejo);
  return hay_espacio_editar_en(particion, inodo_espejo, largo);
}

}  // namespace

void FATcrear_data(Contexto& ctx, std::string_view tipo, long long nivel, const std::string& padre,
                   long long inodo_espejo, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  espejo::banner(ctx.consola, kSistema, tipo == "dir" ? "CREAR DIRECTORIO" : "CREAR ARCHIVO");
  if (tipo == "dir") {
    crear_carpeta(ctx, abierto, nivel, padre, inodo_espejo, ruta, disco);
  } else if (tipo == "file") {
    crear_archivo(ctx, abierto, nivel, padre, inodo_espejo, ruta, disco);
  }
}

void FATeliminar_data(Contexto& ctx, std::string_view tipo, long long nivel,
                      const std::string& padre, long long inodo_espejo, const std::string& ruta,
                      const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  auto leido = espejo::dialogo_eliminar(ctx.consola, kSistema, tipo);
  if (!leido) return;
  const std::string& nombre = *leido;
  bool es_carpeta = tipo == "dir";

  // A deletion frees room; it needs a journal slot only where it will find its entry.
  // The EXT3 mirror is only touched when it holds the entry: a search that finds
  // nothing there would still rewrite the folder.
  PasosFat fat(abierto, Lado::kActiva);
  bool activa = espejo::tiene(fat.buscar_entrada(nivel, padre, nombre), es_carpeta);
  bool espejo = espejo_en_carpeta(abierto, inodo_espejo) &&
                espejo::ext3_tiene(abierto, Lado::kEspejo, inodo_espejo, nombre, es_carpeta);
  if (!hay_lugar(ctx, abierto, true, activa, espejo)) return;

  espejo::eliminar_en_fat(ctx, abierto, fat, nombre, nivel, padre, es_carpeta, ruta);
  if (espejo) {
    PasosEnCarpeta pasos = pasos_espejo(abierto, inodo_espejo);
    espejo::ext3_eliminar(ctx, abierto, Lado::kEspejo, pasos, es_carpeta ? "dir" : "file", nombre,
                          ruta);
  }
}

void FATrenombrar_data(Contexto& ctx, long long nivel, const std::string& padre,
                       long long inodo_espejo, const std::string& ruta, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  auto nombres = espejo::dialogo_renombrar(ctx.consola, kSistema);
  if (!nombres) return;
  const auto& [viejo, nuevo] = *nombres;
  PasosFat fat(abierto, Lado::kActiva);
  bool carpeta_en_nivel = false;
  if (espejo::repetido_en_fat(ctx.consola, fat, nivel, padre, nuevo, carpeta_en_nivel) == 1) return;
  ctx.consola.linea("Renombrando archivo...");
  std::string path = ruta + viejo;

  // FAT renames in place; the EXT3 mirror's folder content may grow.
  bool activa = espejo::tiene(fat.buscar_entrada(nivel, padre, viejo), false);
  bool espejo = espejo_en_carpeta(abierto, inodo_espejo) &&
                espejo::ext3_tiene(abierto, Lado::kEspejo, inodo_espejo, viejo, false);
  bool espacio = !espejo || pasos_espejo(abierto, inodo_espejo).hay_espacio_renombrar(viejo, nuevo);
  if (!hay_lugar(ctx, abierto, espacio, activa, espejo)) return;

  espejo::renombrar_en_fat(ctx, abierto, fat, viejo, nuevo, nivel, padre, path);
  if (espejo) {
    PasosEnCarpeta pasos = pasos_espejo(abierto, inodo_espejo);
    espejo::ext3_renombrar(ctx, abierto, Lado::kEspejo, pasos, viejo, nuevo, path);
  }
}

void FATeditar_data(Contexto& ctx, long long nivel, const std::string& nombre,
                    long long inodo_espejo, long long primer_bloque, const std::string& ruta,
                    const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  std::string contenido = espejo::dialogo_editar(ctx.consola);

  long long largo = espejo::longitud(contenido);
  bool espejo = espejo::ext3_es(abierto, Lado::kEspejo, inodo_espejo, "file");
  PasosFat fat(abierto, Lado::kActiva);
  bool espacio = fat.hay_espacio_editar(nivel, nombre, primer_bloque, largo) &&
                 (!espejo || espacio_editar_espejo(abierto, inodo_espejo, largo));
  if (!hay_lugar(ctx, abierto, espacio, true, espejo)) return;

  std::string descripcion = "nuevo texto: " + contenido;
  registrar(ctx, abierto, Lado::kActiva, "Editar archivo", 0, ruta, descripcion);
  if (espejo) registrar(ctx, abierto, Lado::kEspejo, "COPIA:Editar archivo", 0, ruta, descripcion);
  settime(ctx);
  fat.editar(contenido, nivel, nombre, primer_bloque, ctx.g.fecha);
  if (espejo) {
    ParticionExt3 particion(abierto, Lado::kEspejo);
    editar_en(particion, contenido, inodo_espejo, fecha_ahora(ctx));
  }
  ctx.consola.linea("Archivo editado correctamente");
}

}  // namespace tovarn
