// The mirrored changes of an active FAT partition: each checks both partitions, then
// changes the FAT partition and copies the change to the EXT3 mirror.
#include <optional>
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

// Carries a create, delete, rename or content edit made on the FAT partition over to its EXT3
// mirror. The room check of each class records in espejo_ whether the mirror takes part, and
// aplicar relies on it, so the check comes first on the same object. aplicar then gives en_orden
// one part per side, the mirror's left default-built when it stays out. Only the FAT steps live as
// long as the object; those of the EXT3 mirror are built anew for each check and each application.
EnCarpetaFat::EnCarpetaFat(DiscoAbierto& abierto, long long nivel, std::string padre,
                           long long inodo_espejo)
    : abierto_(abierto),
      nivel_(nivel),
      padre_(std::move(padre)),
      inodo_espejo_(inodo_espejo),
      fat_(abierto, Lado::kActiva) {}

bool EnCarpetaFat::espejo_en_carpeta() {
  // There is no test for the sentinel here: kInodoSinEspejo goes to ext3_es like any other number,
  // and its answer decides.
  return ext3_es(abierto_, Lado::kEspejo, inodo_espejo_, "dir");
}

bool EnCarpetaFat::espejo_tiene(std::string_view nombre, bool es_carpeta) {
  // The inode must first prove to be a folder; otherwise ext3_tiene would search for entries in
  // something that is not one.
  return espejo_en_carpeta() &&
         ext3_tiene(abierto_, Lado::kEspejo, inodo_espejo_, nombre, es_carpeta);
}

PasosEnCarpeta EnCarpetaFat::pasos_espejo() {
  return PasosEnCarpeta(abierto_, Lado::kEspejo, inodo_espejo_);
}

CrearFat::CrearFat(DiscoAbierto& abierto, long long nivel, std::string padre,
                   long long inodo_espejo, std::string nombre, bool carpeta)
    : EnCarpetaFat(abierto, nivel, std::move(padre), inodo_espejo),
      nombre_(std::move(nombre)),
      carpeta_(carpeta) {}

NombreNuevo CrearFat::comprobar_nombre(const Sucesos& sucesos) {
  bool carpeta_en_nivel = false;
  // This single pass also fills carpeta_en_nivel, which is why the flag is read only afterwards.
  // The result is a yes or no, so the count returned is a fixed 1 and repeated entries show only
  // through the events.
  if (fat_.repetido(nivel_, padre_, nombre_, carpeta_en_nivel, avisos_a(sucesos)) == 1) {
    return {Rechazo::kNombreEnUso, 1};
  }
  if (carpeta_ && carpeta_en_nivel) return {Rechazo::kCarpetaEnFat};
  if (!profundidad_valida(nivel_)) return {Rechazo::kProfundidad};
  return {};
}

Rechazo CrearFat::comprobar_lugar(std::string_view contenido) {
  // For a folder the FAT side gets -1, which is turned back into 0 for EXT3 below; a file of 12
  // bytes passes 12 to both.
  long long largo = carpeta_ ? -1 : longitud(contenido);
  espejo_ = espejo_en_carpeta();
  bool espacio = fat_.hay_espacio_crear(largo) &&
                 (!espejo_ || pasos_espejo().hay_espacio(nombre_, carpeta_, carpeta_ ? 0 : largo));
  return lugar(abierto_, espacio, true, espejo_);
}

void CrearFat::aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj) {
  Parte activa{1, [&] {
                 if (carpeta_) {
                   fat_.crear_carpeta(nombre_, nivel_, padre_, reloj());
                 } else {
                   fat_.crear_archivo(nombre_, contenido, nivel_, padre_, reloj());
                 }
               }};
  Parte espejo;
  if (espejo_) {
    espejo = {1, [&] {
                // Built when the mirror's part runs, not while it is being put together, so it
                // shares nothing with the steps that comprobar_lugar used.
                PasosEnCarpeta pasos = pasos_espejo();
                if (carpeta_) {
                  pasos.crear_carpeta(nombre_, reloj());
                } else {
                  pasos.crear_archivo(nombre_, contenido, reloj());
                }
              }};
  }
  en_orden(abierto_, asiento_crear(carpeta_, nombre_, ruta, contenido), activa, espejo, reloj);
}

EliminarFat::EliminarFat(DiscoAbierto& abierto, long long nivel, std::string padre,
                         long long inodo_espejo, std::string nombre, bool carpeta)
    : EnCarpetaFat(abierto, nivel, std::move(padre), inodo_espejo),
      nombre_(std::move(nombre)),
      carpeta_(carpeta) {}

Rechazo EliminarFat::comprobar() {
  // The kind counts as well as the name: a file called nombre_ does not satisfy the deletion of a
  // folder.
  bool activa = tiene(fat_.buscar_entrada(nivel_, padre_, nombre_), carpeta_);
  espejo_ = espejo_tiene(nombre_, carpeta_);
  return lugar(abierto_, true, activa, espejo_);
}

void EliminarFat::aplicar(std::string_view ruta, const Reloj& reloj, const Sucesos& sucesos) {
  Parte activa = eliminacion_en_fat(fat_, nombre_, nivel_, padre_, carpeta_, sucesos);
  // Declared outside the if because the mirror's part keeps a reference to these steps; inside the
  // block they would be gone by the time en_orden runs the part.
  std::optional<PasosEnCarpeta> pasos;
  Parte espejo;
  if (espejo_) {
    pasos.emplace(abierto_, Lado::kEspejo, inodo_espejo_);
    // The callback is passed along, but on kEspejo the part tells nothing, so the caller hears of
    // the deletion from the FAT side only.
    espejo =
        ext3_eliminacion(Lado::kEspejo, *pasos, carpeta_ ? "dir" : "file", nombre_, reloj, sucesos);
  }
  en_orden(abierto_, asiento_eliminar(carpeta_, nombre_, ruta), activa, espejo, reloj);
}

RenombrarFat::RenombrarFat(DiscoAbierto& abierto, long long nivel, std::string padre,
                           long long inodo_espejo, std::string viejo, std::string nuevo)
    : EnCarpetaFat(abierto, nivel, std::move(padre), inodo_espejo),
      viejo_(std::move(viejo)),
      nuevo_(std::move(nuevo)) {}

bool RenombrarFat::en_uso(const Sucesos& sucesos) {
  // repetido demands this flag, but a rename concerns a file, so the answer about folders at the
  // depth is dropped.
  bool carpeta_en_nivel = false;
  return fat_.repetido(nivel_, padre_, nuevo_, carpeta_en_nivel, avisos_a(sucesos)) == 1;
}

Rechazo RenombrarFat::comprobar_lugar() {
  bool activa = tiene(fat_.buscar_entrada(nivel_, padre_, viejo_), false);
  espejo_ = espejo_tiene(viejo_, false);
  // With the mirror out this is simply true, because the FAT side asks for no room of its own.
  bool espacio = !espejo_ || pasos_espejo().hay_espacio_renombrar(viejo_, nuevo_);
  return lugar(abierto_, espacio, activa, espejo_);
}

void RenombrarFat::aplicar(std::string_view path, const Reloj& reloj, const Sucesos& sucesos) {
  Parte activa = renombre_en_fat(fat_, viejo_, nuevo_, nivel_, padre_, sucesos);
  // Must outlive en_orden, as in the deletion: the part from ext3_renombre refers to it.
  std::optional<PasosEnCarpeta> pasos;
  Parte espejo;
  if (espejo_) {
    pasos.emplace(abierto_, Lado::kEspejo, inodo_espejo_);
    espejo = ext3_renombre(Lado::kEspejo, *pasos, viejo_, nuevo_, reloj, sucesos);
  }
  // Both journals record the new name under path; viejo_ is not passed to the entry.
  en_orden(abierto_, asiento_renombrar(nuevo_, path), activa, espejo, reloj);
}

EditarFat::EditarFat(DiscoAbierto& abierto, long long nivel, std::string nombre,
                     long long inodo_espejo, long long primer_bloque)
    : abierto_(abierto),
      nivel_(nivel),
      nombre_(std::move(nombre)),
      inodo_espejo_(inodo_espejo),
      primer_bloque_(primer_bloque),
      fat_(abierto, Lado::kActiva) {}

Rechazo EditarFat::comprobar(std::string_view contenido) {
  long long largo = longitud(contenido);
  // The inode has to be a file here, where the folder changes ask for "dir"; any other answer
  // leaves the mirror out of the edit.
  espejo_ = ext3_es(abierto_, Lado::kEspejo, inodo_espejo_, "file");
  bool espacio = fat_.hay_espacio_editar(nivel_, nombre_, primer_bloque_, largo);
  // The mirror is opened only if it takes part and FAT has room, since a refusal is already
  // certain otherwise.
  if (espacio && espejo_) {
    ParticionExt3 particion(abierto_, Lado::kEspejo);
    espacio = hay_espacio_editar_en(particion, inodo_espejo_, largo);
  }
  return lugar(abierto_, espacio, true, espejo_);
}

void EditarFat::aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj) {
  Parte activa{1, [&] { fat_.editar(contenido, nivel_, nombre_, primer_bloque_, reloj()); }};
  Parte espejo;
  if (espejo_) {
    espejo = {1, [&] {
                // Opened again because the partition used by comprobar was local to it; EditarExt3
                // instead keeps its active partition from the check to the change.
                ParticionExt3 particion(abierto_, Lado::kEspejo);
                editar_en(particion, contenido, inodo_espejo_, reloj());
              }};
  }
  en_orden(abierto_, asiento_editar(ruta, contenido), activa, espejo, reloj);
}

}  // namespace tovarn::espejo
