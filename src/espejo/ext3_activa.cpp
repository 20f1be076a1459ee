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

// Carries a create, delete, rename or content edit made on the EXT3 partition over to its FAT
// mirror. In each class the room check (comprobar or comprobar_lugar) sets espejo_, and aplicar
// trusts that flag without looking again, so the check has to run first on the same object.
// aplicar builds two Parte values, each pairing a number of journal records with a closure that
// writes, and hands them to en_orden with one journal entry for both sides. The closures written
// here capture by reference, so they must run before aplicar returns.
EnCarpetaExt3::EnCarpetaExt3(DiscoAbierto& abierto, long long inodo, long long nivel,
                             std::string padre)
    : abierto_(abierto),
      nivel_(nivel),
      padre_(std::move(padre)),
      pasos_(abierto, Lado::kActiva, inodo),
      fat_(abierto, Lado::kEspejo) {}

bool EnCarpetaExt3::espejo_en_carpeta() {
  // The sentinel is tested first, so "/" never reaches the FAT lookup as if it were a folder name.
  return padre_ != kPadreSinEspejo && fat_carpeta_existe(fat_, nivel_, padre_);
}

bool EnCarpetaExt3::espejo_tiene(std::string_view nombre, bool es_carpeta) {
  return padre_ != kPadreSinEspejo &&
         tiene(fat_.buscar_entrada(nivel_, padre_, nombre), es_carpeta);
}

CrearExt3::CrearExt3(DiscoAbierto& abierto, long long inodo, long long nivel, std::string padre,
                     std::string nombre, bool carpeta)
    : EnCarpetaExt3(abierto, inodo, nivel, std::move(padre)),
      nombre_(std::move(nombre)),
      carpeta_(carpeta) {}

NombreNuevo CrearExt3::comprobar_nombre() {
  // The first rule broken decides the answer, and the number of lines found travels with it: a
  // name already on two lines gives kNombreEnUso with 2.
  int repetidos = pasos_.repetidos(nombre_);
  if (repetidos != 0) return {Rechazo::kNombreEnUso, repetidos};
  // This rule looks at the whole depth nivel_, not at padre_, and does not consult espejo_: a new
  // folder can be refused here even where the mirror would take no part. Files skip it.
  if (carpeta_ && fat_.existe_carpeta_nivel(nombre_, nivel_)) return {Rechazo::kCarpetaEnFat};
  if (!profundidad_valida(nivel_)) return {Rechazo::kProfundidad};
  return {};
}

Rechazo CrearExt3::comprobar_lugar(std::string_view contenido) {
  long long largo = carpeta_ ? 0 : longitud(contenido);
  espejo_ = espejo_en_carpeta();
  // The two sides mark a folder differently: here EXT3 gets the flag plus length 0, while FAT gets
  // -1 in place of a length. An empty file passes 0 to both, so -1 is what keeps a folder apart
  // from it on the FAT side.
  bool espacio = pasos_.hay_espacio(nombre_, carpeta_, largo) &&
                 (!espejo_ || fat_.hay_espacio_crear(carpeta_ ? -1 : largo));
  return lugar(abierto_, espacio, true, espejo_);
}

void CrearExt3::aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj) {
  // The clock is asked inside the closure, so the date stamped is that of the write and not that
  // of the moment the part was built.
  Parte activa{1, [&] {
                 if (carpeta_) {
                   pasos_.crear_carpeta(nombre_, reloj());
                 } else {
                   pasos_.crear_archivo(nombre_, contenido, reloj());
                 }
               }};
  // Stays default-built when the mirror takes no part; en_orden is called either way.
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
  en_orden(abierto_, asiento_crear(carpeta_, nombre_, ruta, contenido), activa, espejo, reloj);
}

EliminarExt3::EliminarExt3(DiscoAbierto& abierto, long long inodo, long long nivel,
                           std::string padre, std::string nombre, bool carpeta)
    : EnCarpetaExt3(abierto, inodo, nivel, std::move(padre)),
      nombre_(std::move(nombre)),
      carpeta_(carpeta) {}

Rechazo EliminarExt3::comprobar() {
  bool activa = pasos_.tiene(nombre_, carpeta_);
  espejo_ = espejo_tiene(nombre_, carpeta_);
  // Room is passed as true because a deletion takes none. The two sides are judged separately, so
  // an entry present on one side only asks for a journal slot on that side only.
  return lugar(abierto_, true, activa, espejo_);
}

void EliminarExt3::aplicar(std::string_view ruta, const Reloj& reloj, const Sucesos& sucesos) {
  // The search for the entry happens in this call, before en_orden writes anything; the part
  // returned keeps a reference to pasos_.
  Parte activa =
      ext3_eliminacion(Lado::kActiva, pasos_, carpeta_ ? "dir" : "file", nombre_, reloj, sucesos);
  Parte espejo;
  if (espejo_) espejo = eliminacion_en_fat(fat_, nombre_, nivel_, padre_, carpeta_, sucesos);
  en_orden(abierto_, asiento_eliminar(carpeta_, nombre_, ruta), activa, espejo, reloj);
}

RenombrarExt3::RenombrarExt3(DiscoAbierto& abierto, long long inodo, long long nivel,
                             std::string padre, std::string viejo, std::string nuevo)
    : EnCarpetaExt3(abierto, inodo, nivel, std::move(padre)),
      viejo_(std::move(viejo)),
      nuevo_(std::move(nuevo)) {}

// Does not set espejo_, so a free name does not replace the call to comprobar_lugar before
// aplicar.
int RenombrarExt3::en_uso() {
  return pasos_.repetidos(nuevo_);
}

Rechazo RenombrarExt3::comprobar_lugar() {
  bool activa = pasos_.tiene(viejo_, false);
  espejo_ = espejo_tiene(viejo_, false);
  // Asked even when viejo was not found, since the part from ext3_renombre rewrites the folder in
  // that case too.
  bool espacio = pasos_.hay_espacio_renombrar(viejo_, nuevo_);
  return lugar(abierto_, espacio, activa, espejo_);
}

void RenombrarExt3::aplicar(std::string_view path, const Reloj& reloj, const Sucesos& sucesos) {
  Parte activa = ext3_renombre(Lado::kActiva, pasos_, viejo_, nuevo_, reloj, sucesos);
  Parte espejo;
  if (espejo_) espejo = renombre_en_fat(fat_, viejo_, nuevo_, nivel_, padre_, sucesos);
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
  // In a file view the sentinel arrives in nombre_, not in a parent folder, so "/" here means the
  // file has no mirror.
  espejo_ = nombre_ != kPadreSinEspejo && fat_.archivo_existe(nivel_, nombre_, primer_bloque_);
  // aplicar dereferences activa_ without testing it, so this line must have run before. A repeated
  // check replaces the partition opened by the earlier one.
  activa_.emplace(abierto_, Lado::kActiva);
  bool espacio = hay_espacio_editar_en(*activa_, inodo_, largo) &&
                 (!espejo_ || fat_.hay_espacio_editar(nivel_, nombre_, primer_bloque_, largo));
  return lugar(abierto_, espacio, true, espejo_);
}

void EditarExt3::aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj) {
  Parte activa{1, [&] { editar_en(*activa_, contenido, inodo_, reloj()); }};
  Parte espejo;
  if (espejo_) {
    espejo = {1, [&] { fat_.editar(contenido, nivel_, nombre_, primer_bloque_, reloj()); }};
  }
  en_orden(abierto_, asiento_editar(ruta, contenido), activa, espejo, reloj);
}

}  // namespace tovarn::espejo
