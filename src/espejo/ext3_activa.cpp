// The mirrored changes of an active EXT3 partition: each checks both partitions, then
// changes the EXT3 partition and copies the change to the FAT mirror.
//
// Every check (names, depth, room on both partitions and both journals) reads silently,
// the mirror's included: reading needs no login. The caller runs the mirror's login
// between the plan and the application, so that an input that ends during the login (or
// a run stopped there) leaves both partitions as they were. The login only reads, so the
// room found before it stays good.
#include <string>
#include <utility>

#include "espejo/comun.h"
#include "espejo/espejo.h"
#include "espejo/ext3_lado.h"
#include "ext3/escritura.h"
#include "ext3/particion.h"
#include "ext3/pasos.h"
#include "fat/pasos.h"

namespace tovarn::espejo {

namespace {

// Whether the FAT mirror holds the folder the navigator paired with this view.
bool espejo_en_carpeta(PasosFat& fat, long long nivel, const std::string& padre) {
  return padre != kPadreSinEspejo && fat_carpeta_existe(fat, nivel, padre);
}

}  // namespace

CrearExt3::CrearExt3(DiscoAbierto& abierto, long long inodo, long long nivel, std::string padre,
                     std::string nombre, bool carpeta)
    : abierto_(abierto),
      nivel_(nivel),
      padre_(std::move(padre)),
      nombre_(std::move(nombre)),
      carpeta_(carpeta),
      pasos_(abierto, Lado::kActiva, inodo),
      fat_(abierto, Lado::kEspejo) {}

NombreNuevo CrearExt3::comprobar_nombre() {
  int repetidos = pasos_.repetidos(nombre_);
  if (repetidos != 0) return {Rechazo::kNombreEnUso, repetidos};
  if (carpeta_ && fat_.existe_carpeta_nivel(nombre_, nivel_)) return {Rechazo::kCarpetaEnFat};
  if (!profundidad_valida(nivel_)) return {Rechazo::kProfundidad};
  return {};
}

Rechazo CrearExt3::comprobar_lugar(std::string_view contenido) {
  long long largo = carpeta_ ? 0 : longitud(contenido);
  espejo_ = espejo_en_carpeta(fat_, nivel_, padre_);
  bool espacio = pasos_.hay_espacio(nombre_, carpeta_, largo) &&
                 (!espejo_ || fat_.hay_espacio_crear(carpeta_ ? -1 : largo));
  return lugar(abierto_, espacio, true, espejo_);
}

void CrearExt3::aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj) {
  Asiento asiento =
      carpeta_ ? Asiento{"Crear carpeta", 1, std::string(ruta), "Carpeta creada: " + nombre_}
               : Asiento{"Crear archivo", 0, std::string(ruta),
                         "Archivo creado: " + nombre_ + " Contenido: " + std::string(contenido)};
  Parte activa{1, [&] {
                 if (carpeta_) {
                   pasos_.crear_carpeta(nombre_, reloj());
                 } else {
                   pasos_.crear_archivo(nombre_, contenido, reloj());
                 }
               }};
  Parte espejo;
  if (espejo_) {
    espejo = {1, [&] {
                if (carpeta_) {
                  fat_.crear_carpeta(nombre_, nivel_, padre_, reloj());
                } else {
                  fat_.crear_archivo(nombre_, contenido, nivel_, padre_, reloj());
                }
              }};
  }
  en_orden(abierto_, asiento, activa, espejo, reloj);
}

EliminarExt3::EliminarExt3(DiscoAbierto& abierto, long long inodo, long long nivel,
                           std::string padre, std::string nombre, bool carpeta)
    : abierto_(abierto),
      nivel_(nivel),
      padre_(std::move(padre)),
      nombre_(std::move(nombre)),
      carpeta_(carpeta),
      pasos_(abierto, Lado::kActiva, inodo),
      fat_(abierto, Lado::kEspejo) {}

Rechazo EliminarExt3::comprobar() {
  bool activa = pasos_.tiene(nombre_, carpeta_);
  espejo_ =
      padre_ != kPadreSinEspejo && tiene(fat_.buscar_entrada(nivel_, padre_, nombre_), carpeta_);
  return lugar(abierto_, true, activa, espejo_);
}

void EliminarExt3::aplicar(std::string_view ruta, const Reloj& reloj, const Lineas& lineas) {
  Parte activa =
      ext3_eliminacion(Lado::kActiva, pasos_, carpeta_ ? "dir" : "file", nombre_, reloj, lineas);
  Parte espejo;
  if (espejo_) espejo = eliminacion_en_fat(fat_, nombre_, nivel_, padre_, carpeta_, lineas);
  en_orden(abierto_, asiento_eliminar(carpeta_, nombre_, ruta), activa, espejo, reloj);
}

RenombrarExt3::RenombrarExt3(DiscoAbierto& abierto, long long inodo, long long nivel,
                             std::string padre, std::string viejo, std::string nuevo)
    : abierto_(abierto),
      nivel_(nivel),
      padre_(std::move(padre)),
      viejo_(std::move(viejo)),
      nuevo_(std::move(nuevo)),
      pasos_(abierto, Lado::kActiva, inodo),
      fat_(abierto, Lado::kEspejo) {}

int RenombrarExt3::en_uso() {
  return pasos_.repetidos(nuevo_);
}

Rechazo RenombrarExt3::comprobar_lugar() {
  bool activa = pasos_.tiene(viejo_, false);
  espejo_ = padre_ != kPadreSinEspejo && tiene(fat_.buscar_entrada(nivel_, padre_, viejo_), false);
  bool espacio = pasos_.hay_espacio_renombrar(viejo_, nuevo_);
  return lugar(abierto_, espacio, activa, espejo_);
}

void RenombrarExt3::aplicar(std::string_view path, const Reloj& reloj, const Lineas& lineas) {
  Parte activa = ext3_renombre(Lado::kActiva, pasos_, viejo_, nuevo_, reloj, lineas);
  Parte espejo;
  if (espejo_) espejo = renombre_en_fat(fat_, viejo_, nuevo_, nivel_, padre_, lineas);
  en_orden(abierto_, asiento_renombrar(nuevo_, path), activa, espejo, reloj);
}

EditarExt3::EditarExt3(DiscoAbierto& abierto, long long inodo, long long nivel, std::string nombre,
                       long long primer_bloque)
    : abierto_(abierto),
      inodo_(inodo),
      nivel_(nivel),
      nombre_(std::move(nombre)),
      primer_bloque_(primer_bloque),
      fat_(abierto, Lado::kEspejo) {}

Rechazo EditarExt3::comprobar(std::string_view contenido) {
  long long largo = longitud(contenido);
  espejo_ = nombre_ != kPadreSinEspejo && fat_.archivo_existe(nivel_, nombre_, primer_bloque_);
  activa_.emplace(abierto_, Lado::kActiva);
  bool espacio = hay_espacio_editar_en(*activa_, inodo_, largo) &&
                 (!espejo_ || fat_.hay_espacio_editar(nivel_, nombre_, primer_bloque_, largo));
  return lugar(abierto_, espacio, true, espejo_);
}

void EditarExt3::aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj) {
  Asiento asiento{"Editar archivo", 0, std::string(ruta), "nuevo texto: " + std::string(contenido)};
  Parte activa{1, [&] { editar_en(*activa_, contenido, inodo_, reloj()); }};
  Parte espejo;
  if (espejo_) {
    espejo = {1, [&] { fat_.editar(contenido, nivel_, nombre_, primer_bloque_, reloj()); }};
  }
  en_orden(abierto_, asiento, activa, espejo, reloj);
}

}  // namespace tovarn::espejo
