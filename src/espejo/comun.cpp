// The checks and lookups that both families of mirrored changes run before writing.
#include "espejo/comun.h"

#include "bitacora/bitacora.h"
#include "ext3/particion.h"
#include "ext3/pasos.h"
#include "fat/pasos.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"

namespace tovarn::espejo {

bool nombre_valido(std::string_view nombre) {
  // A NUL or a byte 127 would also end the name where every length is measured, cutting
  // the entry line that holds it.
  return !nombre.empty() && nombre.size() <= kNombreEntradaMaximo &&
         nombre.find('/') == std::string_view::npos && !tiene_control(nombre);
}

bool profundidad_valida(long long nivel) {
  return nivel <= kFatNivelMaximo;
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

Rechazo lugar(DiscoAbierto& abierto, bool espacio, bool bitacora_activa, bool bitacora_espejo) {
  if (!espacio) return Rechazo::kSinEspacio;
  if ((bitacora_activa && !Bitacora_hay_espacio(abierto, Lado::kActiva)) ||
      (bitacora_espejo && !Bitacora_hay_espacio(abierto, Lado::kEspejo))) {
    return Rechazo::kBitacoraLlena;
  }
  return Rechazo::kNinguno;
}

void registrar(DiscoAbierto& abierto, Lado lado, std::string_view tipo_operacion, int es_carpeta,
               std::string_view path, std::string_view contenido, const Reloj& reloj) {
  std::string fecha = reloj();
  Bitacora_registro(abierto, lado, tipo_operacion, es_carpeta, path, contenido, fecha);
}

namespace {

// A journal record's operation: "COPIA:" before it on the mirror.
std::string operacion(std::string_view nombre, Lado lado) {
  return (lado == Lado::kActiva ? "" : "COPIA:") + std::string(nombre);
}

}  // namespace

void eliminar_en_fat(DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre, long long nivel,
                     std::string_view padre, bool carpeta, std::string_view ruta,
                     const Reloj& reloj, const Lineas& lineas) {
  std::optional<EliminacionFat> e = fat.planear_eliminar(nombre, nivel, padre, carpeta, lineas);
  if (!e) return;
  registrar(abierto, fat.lado(),
            operacion(carpeta ? "Eliminar carpeta" : "Eliminar archivo", fat.lado()),
            carpeta ? 1 : 0, ruta,
            (carpeta ? "Carpeta eliminada: " : "Archivo eliminado: ") + e->path, reloj);
  fat.eliminar(*e, lineas);
  if (fat.lado() != Lado::kActiva) return;
  lineas(carpeta ? "Se elimino la carpeta correctamente" : "Se elimino el archivo correctamente");
}

void renombrar_en_fat(DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre,
                      std::string_view nuevo, long long nivel, std::string_view padre,
                      std::string_view path, const Reloj& reloj, const Lineas& lineas) {
  if (!fat.renombrar(nombre, nuevo, nivel, padre, lineas)) return;
  registrar(abierto, fat.lado(), operacion("Renombrar archivo", fat.lado()), 0, path,
            "nuevo nombre: " + std::string(nuevo), reloj);
  if (fat.lado() == Lado::kActiva) lineas("Se renombro el archivo correctamente");
}

long long longitud(std::string_view contenido) {
  return getsize(contenido);
}

}  // namespace tovarn::espejo
