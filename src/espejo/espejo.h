// Mirrored changes: one user action carried out on both partitions, journaled on each
// (plain on the active partition, "COPIA:" on the mirror) in the order en_orden
// (espejo/comun.h) gives, which lets a stop anywhere be read from the two journals.
// Each change is a plan and an application. The plan runs every check (names against
// each partition, a same-name FAT folder at the depth, the depth limit, whether each
// partition finds the entry, room on both partitions and both journals) and returns its
// outcome, reading only; the application makes the writes. Nothing is ever done on one
// partition only. Where a dialogue asks something between two checks (a file's content
// after its name), the plan is split in steps. Dates come from the caller's clock, asked
// at each point where the change stamps one; what a change tells between its writes goes
// to the caller's callback as events (Suceso, espejo/comun.h) as it happens, for the
// caller to word.
//
// The objects below hold the open steps of one change (its EXT3 steps one open folder,
// its FAT steps one open partition), so they are built, checked and applied within one
// user action; the open disk must outlive them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "espejo/comun.h"
#include "ext3/particion.h"
#include "ext3/pasos.h"
#include "fat/pasos.h"

namespace tovarn {

// A mirror position that matches nothing. A navigator passes it on when the mirror has
// no entry of the name entered: then the mirror's side of every change there finds
// nothing, changes nothing and journals nothing. No FAT name holds "/" and no inode is
// number 0, so neither can name a real place.
inline constexpr std::string_view kPadreSinEspejo = "/";
inline constexpr long long kInodoSinEspejo = 0;

}  // namespace tovarn

namespace tovarn::espejo {

// ---- EXT3 active, FAT mirror: EXT3 folder `inodo`, FAT mirror folder (nivel, padre).

// What a change in a folder of this family holds: the open disk, the steps in the EXT3
// folder, the FAT mirror's folder and steps, and whether the mirror takes part (the plan
// finds it out).
class EnCarpetaExt3 {
 protected:
  EnCarpetaExt3(DiscoAbierto& abierto, long long inodo, long long nivel, std::string padre);
  // Whether the FAT mirror holds the folder the navigator paired with this view.
  bool espejo_en_carpeta();
  // Whether the FAT mirror's folder holds the folder (or file) `nombre`.
  bool espejo_tiene(std::string_view nombre, bool es_carpeta);

  DiscoAbierto& abierto_;
  long long nivel_;
  std::string padre_;
  PasosEnCarpeta pasos_;
  PasosFat fat_;
  bool espejo_ = false;
};

// Creating a folder or a file called `nombre`.
class CrearExt3 : private EnCarpetaExt3 {
 public:
  CrearExt3(DiscoAbierto& abierto, long long inodo, long long nivel, std::string padre,
            std::string nombre, bool carpeta);
  // The EXT3 name check (en_uso: the lines of that name), then for a folder the FAT
  // same-name folder at the depth, then the depth.
  NombreNuevo comprobar_nombre();
  // Room on both partitions and both journals for `contenido` (a folder: empty).
  Rechazo comprobar_lugar(std::string_view contenido);
  // Both records marked under way, the EXT3 entry, then the FAT copy (en_orden).
  void aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj);

 private:
  std::string nombre_;
  bool carpeta_;
};

// Deleting the folder (or file) `nombre`.
class EliminarExt3 : private EnCarpetaExt3 {
 public:
  EliminarExt3(DiscoAbierto& abierto, long long inodo, long long nivel, std::string padre,
               std::string nombre, bool carpeta);
  // A journal slot is needed only on a partition that finds the entry.
  Rechazo comprobar();
  // The records of the sides that find the entry, then the EXT3 deletion (its events
  // told), then the FAT one where the mirror has the entry (en_orden).
  void aplicar(std::string_view ruta, const Reloj& reloj, const Sucesos& sucesos);

 private:
  std::string nombre_;
  bool carpeta_;
};

// Renaming the file `viejo` to `nuevo`.
class RenombrarExt3 : private EnCarpetaExt3 {
 public:
  RenombrarExt3(DiscoAbierto& abierto, long long inodo, long long nivel, std::string padre,
                std::string viejo, std::string nuevo);
  // How many lines of the EXT3 folder are called `nuevo` (0: free).
  int en_uso();
  // The EXT3 folder content may grow; the FAT mirror renames in place.
  Rechazo comprobar_lugar();
  // The records (under `path`) of the sides that find the file, then the EXT3 rename
  // (its events told), then the FAT one where the mirror has the file (en_orden).
  void aplicar(std::string_view path, const Reloj& reloj, const Sucesos& sucesos);

 private:
  std::string viejo_;
  std::string nuevo_;
};

// Editing the file of a file view: EXT3 inode `inodo`, and in the FAT mirror the file
// `nombre` with first data record `primer_bloque` under the view's depth `nivel`.
class EditarExt3 {
 public:
  EditarExt3(DiscoAbierto& abierto, long long inodo, long long nivel, std::string nombre,
             long long primer_bloque);
  Rechazo comprobar(std::string_view contenido);
  // Both records marked under way, the EXT3 content, then the mirror's (en_orden).
  void aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj);

 private:
  DiscoAbierto& abierto_;
  long long inodo_;
  long long nivel_;
  std::string nombre_;
  long long primer_bloque_;
  PasosFat fat_;
  // The check and the change share one partition: the mirror's checks, the journal room
  // and the mirror's login between them only read.
  std::optional<ParticionExt3> activa_;
  bool espejo_ = false;
};

// ---- FAT active, EXT3 mirror: FAT folder (nivel, padre), EXT3 mirror folder
// `inodo_espejo`. The FAT family asks no login: its mirror is EXT3.

// What a change in a folder of this family holds: the open disk, the FAT folder and
// steps, the EXT3 mirror's folder, and whether the mirror takes part (the plan finds it
// out).
class EnCarpetaFat {
 protected:
  EnCarpetaFat(DiscoAbierto& abierto, long long nivel, std::string padre, long long inodo_espejo);
  // Whether the EXT3 mirror holds the folder the navigator paired with this view.
  bool espejo_en_carpeta();
  // Whether the EXT3 mirror's folder holds the folder (or file) `nombre`.
  bool espejo_tiene(std::string_view nombre, bool es_carpeta);
  // The steps in the EXT3 mirror's folder.
  PasosEnCarpeta pasos_espejo();

  DiscoAbierto& abierto_;
  long long nivel_;
  std::string padre_;
  long long inodo_espejo_;
  PasosFat fat_;
  bool espejo_ = false;
};

// Creating a folder or a file called `nombre`.
class CrearFat : private EnCarpetaFat {
 public:
  CrearFat(DiscoAbierto& abierto, long long nivel, std::string padre, long long inodo_espejo,
           std::string nombre, bool carpeta);
  // The FAT name check (a kEnUso told to `sucesos` for each entry of that name; one
  // pass over the table answers both name rules), then for a folder the same-name folder
  // at the depth, then the depth.
  NombreNuevo comprobar_nombre(const Sucesos& sucesos);
  Rechazo comprobar_lugar(std::string_view contenido);
  // Both records marked under way, the FAT entry, then the EXT3 copy (en_orden).
  void aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj);

 private:
  std::string nombre_;
  bool carpeta_;
};

// Deleting the folder (or file) `nombre`.
class EliminarFat : private EnCarpetaFat {
 public:
  EliminarFat(DiscoAbierto& abierto, long long nivel, std::string padre, long long inodo_espejo,
              std::string nombre, bool carpeta);
  // A deletion frees room; it needs a journal slot only where it will find its entry.
  // The EXT3 mirror is only touched when it holds the entry: a search that finds
  // nothing there would still rewrite the folder.
  Rechazo comprobar();
  void aplicar(std::string_view ruta, const Reloj& reloj, const Sucesos& sucesos);

 private:
  std::string nombre_;
  bool carpeta_;
};

// Renaming the file `viejo` to `nuevo`.
class RenombrarFat : private EnCarpetaFat {
 public:
  RenombrarFat(DiscoAbierto& abierto, long long nivel, std::string padre, long long inodo_espejo,
               std::string viejo, std::string nuevo);
  // Whether `nuevo` is taken in the FAT folder, a kEnUso told to `sucesos` for each
  // entry of that name.
  bool en_uso(const Sucesos& sucesos);
  // FAT renames in place; the EXT3 mirror's folder content may grow.
  Rechazo comprobar_lugar();
  void aplicar(std::string_view path, const Reloj& reloj, const Sucesos& sucesos);

 private:
  std::string viejo_;
  std::string nuevo_;
};

// Editing the file of a file view: FAT file `nombre` with first data record
// `primer_bloque` under the view's depth `nivel`, and EXT3 mirror inode `inodo_espejo`.
class EditarFat {
 public:
  EditarFat(DiscoAbierto& abierto, long long nivel, std::string nombre, long long inodo_espejo,
            long long primer_bloque);
  Rechazo comprobar(std::string_view contenido);
  // Both records marked under way, the FAT content, then the mirror's (en_orden).
  void aplicar(std::string_view ruta, std::string_view contenido, const Reloj& reloj);

 private:
  DiscoAbierto& abierto_;
  long long nivel_;
  std::string nombre_;
  long long inodo_espejo_;
  long long primer_bloque_;
  PasosFat fat_;
  bool espejo_ = false;
};

}  // namespace tovarn::espejo
