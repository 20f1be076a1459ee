// The checks and lookups that both families of mirrored changes run before writing.
#include "espejo/comun.h"

#include <array>

#include "bitacora/bitacora.h"
#include "espejo/apertura.h"
#include "ext3/mapa.h"
#include "ext3/particion.h"
#include "ext3/pasos.h"
#include "fat/pasos.h"
#include "menus/contexto.h"
#include "menus/fat_login.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"

namespace tovarn::espejo {

namespace {

constexpr const char* kEstrellas = "**********************";

}  // namespace

void banner(Consola& c, std::string_view sistema, std::string_view titulo) {
  c.salto();
  c.linea(kEstrellas);
  if (!sistema.empty()) c.linea(std::string("Sistema de archivos ") + std::string(sistema));
  c.linea(titulo);
  c.linea(kEstrellas);
}

bool nombre_valido(Consola& c, std::string_view nombre) {
  // A NUL or a byte 127 would also end the name where every length is measured, cutting
  // the entry line that holds it.
  if (!nombre.empty() && nombre.size() <= kNombreEntradaMaximo &&
      nombre.find('/') == std::string_view::npos && !tiene_control(nombre)) {
    return true;
  }
  c.linea("Nombre no valido (1 a 51 caracteres, sin '/')");
  return false;
}

std::optional<std::string> pedir_nombre(Consola& c, std::string_view pregunta) {
  c.linea(pregunta);
  std::string nombre = c.leer_palabra();
  if (!nombre_valido(c, nombre)) return std::nullopt;
  return nombre;
}

std::string dialogo_editar(Consola& c) {
  banner(c, "", "EDITANDO ARCHIVO");
  c.linea("Ingrese nuevo contenido:");
  return c.leer_resto_linea();
}

std::optional<std::string> dialogo_eliminar(Consola& c, std::string_view sistema,
                                            std::string_view tipo) {
  bool es_carpeta = tipo == "dir";
  banner(c, sistema, es_carpeta ? "ELIMINAR DIRECTORIO" : "ELIMINAR ARCHIVO");
  if (!es_carpeta && tipo != "file") return std::nullopt;
  auto nombre = pedir_nombre(c, es_carpeta ? "Ingrese nombre de la carpeta a eliminar:"
                                           : "Ingrese nombre del archivo a eliminar:");
  if (nombre) c.linea(es_carpeta ? "Eliminando directorio..." : "Eliminando archivo...");
  return nombre;
}

std::optional<Renombre> dialogo_renombrar(Consola& c, std::string_view sistema) {
  banner(c, sistema, "RENOMBRAR ARCHIVO");
  auto viejo = pedir_nombre(c, "Ingrese nombre del archivo a renombrar:");
  if (!viejo) return std::nullopt;
  auto nuevo = pedir_nombre(c, "Ingrese nuevo nombre:");
  if (!nuevo) return std::nullopt;
  return Renombre{*viejo, *nuevo};
}

bool profundidad_valida(Consola& c, long long nivel) {
  if (nivel <= kFatNivelMaximo) return true;
  c.linea("Error: profundidad maxima alcanzada");
  return false;
}

bool carpeta_unica_en_fat(Consola& c, bool existe) {
  if (!existe) return true;
  c.linea("¡Alerta RAID!\nYa existe una carpeta con ese nombre en el mismo nivel del sistema FAT");
  return false;
}

bool ext3_es(DiscoAbierto& abierto, Lado lado, long long inodo, std::string_view tipo) {
  if (inodo == 0) return false;
  ParticionExt3 p(abierto, lado);
  return inodo_es(p, inodo, tipo);
}

bool ext3_tiene(DiscoAbierto& abierto, Lado lado, long long carpeta, std::string_view nombre,
                bool es_carpeta) {
  return PasosEnCarpeta(abierto, lado, carpeta).tiene(nombre, es_carpeta);
}

bool tiene(const std::optional<Tabla>& entrada, bool es_carpeta) {
  return entrada && (entrada->numero(Tabla::primer_bloque) == -1) == es_carpeta;
}

bool fat_carpeta_existe(PasosFat& fat, long long nivel, std::string_view padre) {
  if (padre.empty()) return nivel == 1;
  return nivel >= 2 && fat.existe_carpeta_nivel(padre, nivel - 1);
}

AvisosFat avisos(Consola& c) {
  return [&c](std::string_view linea) { c.linea(linea); };
}

int repetido_en_fat(Consola& c, PasosFat& fat, long long nivel, std::string_view padre,
                    std::string_view nombre, bool& carpeta_en_nivel) {
  int repetido = fat.repetido(nivel, padre, nombre, carpeta_en_nivel, avisos(c));
  if (repetido == 1) {
    c.linea("Enter para continuar");
    c.esperar_tecla();
  }
  return repetido;
}

namespace {

// A journal record's operation: "COPIA:" before it on the mirror.
std::string operacion(std::string_view nombre, Lado lado) {
  return (lado == Lado::kActiva ? "" : "COPIA:") + std::string(nombre);
}

}  // namespace

void eliminar_en_fat(Contexto& ctx, DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre,
                     long long nivel, std::string_view padre, bool carpeta, std::string_view ruta) {
  Consola& c = ctx.consola;
  std::optional<EliminacionFat> e = fat.planear_eliminar(nombre, nivel, padre, carpeta, avisos(c));
  if (!e) return;
  registrar(ctx, abierto, fat.lado(),
            operacion(carpeta ? "Eliminar carpeta" : "Eliminar archivo", fat.lado()),
            carpeta ? 1 : 0, ruta,
            (carpeta ? "Carpeta eliminada: " : "Archivo eliminado: ") + e->path);
  fat.eliminar(*e, avisos(c));
  if (fat.lado() != Lado::kActiva) return;
  c.linea(carpeta ? "Se elimino la carpeta correctamente" : "Se elimino el archivo correctamente");
}

void renombrar_en_fat(Contexto& ctx, DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre,
                      std::string_view nuevo, long long nivel, std::string_view padre,
                      std::string_view path) {
  if (!fat.renombrar(nombre, nuevo, nivel, padre, avisos(ctx.consola))) return;
  registrar(ctx, abierto, fat.lado(), operacion("Renombrar archivo", fat.lado()), 0, path,
            "nuevo nombre: " + std::string(nuevo));
  if (fat.lado() == Lado::kActiva) ctx.consola.linea("Se renombro el archivo correctamente");
}

bool hay_lugar(Contexto& ctx, DiscoAbierto& abierto, bool espacio, bool bitacora_activa,
               bool bitacora_espejo) {
  if (!espacio) {
    ctx.consola.linea("Error: no hay espacio suficiente en la particion");
    return false;
  }
  if ((bitacora_activa && !Bitacora_hay_espacio(abierto, Lado::kActiva)) ||
      (bitacora_espejo && !Bitacora_hay_espacio(abierto, Lado::kEspejo))) {
    ctx.consola.linea("Error: la bitacora esta llena");
    return false;
  }
  return true;
}

void login_espejo(Contexto& ctx, DiscoAbierto& abierto) {
  while (ctx.g.login == 0) FATlogin(ctx, abierto, Lado::kEspejo);
}

long long longitud(std::string_view contenido) {
  return getsize(contenido);
}

}  // namespace tovarn::espejo
