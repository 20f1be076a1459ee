// What the mirrored changes share: the outcomes of their checks, the name and depth
// rules, the lookups that tell whether a partition will find an entry, the room check
// made just before a change's first write, and the FAT side of a deletion and a rename.
// Nothing here talks to the person: checks return outcomes, and what a change tells as
// it goes is handed to a callback as events, in their order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "fat/pasos.h"
#include "registros/disco.h"
#include "registros/fat.h"

namespace tovarn::espejo {

// What a change tells, at the point where it happens (in a check, or between its
// writes), for the caller to word. Only the active side tells; the mirror's side of a
// change is silent. The EXT3 and the FAT sides tell the same kinds.
struct Suceso {
  enum class Tipo {
    kEnUso,       // an entry of the folder has the new name (one per entry of that name)
    kNoExiste,    // no entry of the name asked for is in the folder
    kOtroTipo,    // an entry of that name is not of the kind asked for
    kLiberado,    // a deletion released the item at `ruta` (one per item, in order)
    kEliminado,   // the deletion is done
    kRenombrado,  // a file line of the old name now has the new one
  };
  Suceso(Tipo que, bool es_carpeta = false) : tipo(que), carpeta(es_carpeta) {}
  Suceso(Tipo que, std::string_view item) : tipo(que), ruta(item) {}
  // A literal would otherwise be taken as the folder flag.
  Suceso(Tipo que, const char* item) = delete;

  Tipo tipo;
  // kNoExiste, kOtroTipo, kEliminado: whether the change asked for a folder.
  bool carpeta = false;
  // kLiberado: the item's path. Valid during the call only.
  std::string_view ruta;
};
// Receives each event of a change, in order, as it happens.
using Sucesos = std::function<void(const Suceso&)>;
// The FAT steps' events handed on to `sucesos`, each as the Suceso of its kind.
AvisosFat avisos_a(const Sucesos& sucesos);
// Returns the date text that a change stamps at that point; asked once per date taken.
using Reloj = std::function<std::string()>;

// Why a change stops before its first write; kNinguno lets it go on.
enum class Rechazo {
  kNinguno,
  kNombreEnUso,    // the name is taken in the folder
  kCarpetaEnFat,   // a FAT folder of that name lies at that depth already
  kProfundidad,    // the new entry's FAT depth would not fit its field
  kSinEspacio,     // a partition the change writes lacks room
  kBitacoraLlena,  // a journal the change writes has no free slot
};

// The outcome of a new name's checks: the first refusal met, and with kNombreEnUso the
// number of entries of that name found (the FAT check has told its kEnUso already).
struct NombreNuevo {
  Rechazo rechazo = Rechazo::kNinguno;
  int en_uso = 0;
};

// A name holds 1 to 51 bytes (what a FAT `nombre` holds), no "/" and no control byte.
bool nombre_valido(std::string_view nombre);
// Whether a new entry's FAT `nivel` fits its field.
bool profundidad_valida(long long nivel);

// Whether inode `inodo` of that side's EXT3 partition is in use as `tipo` ("dir" or
// "file"); number 0 (no place) is not. A number outside the inode table is damage.
bool ext3_es(DiscoAbierto& abierto, Lado lado, long long inodo, std::string_view tipo);
// Whether EXT3 folder `carpeta` holds an entry `nombre` of the kind asked for.
bool ext3_tiene(DiscoAbierto& abierto, Lado lado, long long carpeta, std::string_view nombre,
                bool es_carpeta);
// Whether a FAT entry found by name is of the kind asked for (none is not).
bool tiene(const std::optional<Tabla>& entrada, bool es_carpeta);
// Whether FAT folder (nivel, padre) exists: the top level, or a folder called `padre`
// at depth nivel - 1.
bool fat_carpeta_existe(PasosFat& fat, long long nivel, std::string_view padre);

// The check before the first write: `espacio` says whether every partition the change
// writes has room; each journal flagged must have a free slot. Lack of room is told
// before a full journal.
Rechazo lugar(DiscoAbierto& abierto, bool espacio, bool bitacora_activa, bool bitacora_espejo);

// What a change's journal records tell, the same on both sides: the operation's plain
// name ("COPIA:" goes before it on the mirror), the folder flag, the path and the
// description.
struct Asiento {
  std::string operacion;
  int es_carpeta = 0;
  std::string path;
  std::string contenido;
};
// The records of a creation, a deletion and a rename of `nombre` (to `nuevo`), and of an
// edit, under `ruta` (`path`).
Asiento asiento_crear(bool carpeta, std::string_view nombre, std::string_view ruta,
                      std::string_view contenido);
Asiento asiento_eliminar(bool carpeta, std::string_view nombre, std::string_view ruta);
Asiento asiento_renombrar(std::string_view nuevo, std::string_view path);
Asiento asiento_editar(std::string_view ruta, std::string_view contenido);

// One side's part of a change: how many records it journals (0 when it has no side, as
// when it does not find its entry; a rename journals one per file line it renames) and
// its writes, with the events it tells (none when it writes nothing).
struct Parte {
  int registros = 0;
  std::function<void()> escribir;
};

// Carries out a change in the order that lets a stop be read from the two journals: the
// active side's records, then the mirror's, each complete but with `estado` "2" (under
// way); then the active side's writes and its record's `estado` set to "1"; then the
// mirror's writes and its record's `estado` set to "1". Each record is dated by `reloj`
// as it is written. Of several records on one side only the last is marked: the others
// are written complete, so that a journal's only marked record is its last in use.
void en_orden(DiscoAbierto& abierto, const Asiento& asiento, const Parte& activa,
              const Parte& espejo, const Reloj& reloj);
// The same for a change made on side `lado` alone.
void en_un_lado(DiscoAbierto& abierto, Lado lado, const Asiento& asiento, const Parte& parte,
                const Reloj& reloj);

// The FAT side of deleting the folder (or file) `nombre` of folder (nivel, padre) on the
// side of `fat`: planned now (every check; on the active side a missing entry or one of
// the other kind is told to `sucesos` now), written by the part, which on the active side
// tells one kLiberado per released entry, then kEliminado.
Parte eliminacion_en_fat(PasosFat& fat, std::string_view nombre, long long nivel,
                         std::string_view padre, bool carpeta, const Sucesos& sucesos);
// The FAT side of renaming the file `nombre` of folder (nivel, padre) to `nuevo`, planned
// now (on the active side a missing file, or a folder of that name, is told to `sucesos`
// now); the part renames it and, on the active side, tells kRenombrado.
Parte renombre_en_fat(PasosFat& fat, std::string_view nombre, std::string_view nuevo,
                      long long nivel, std::string_view padre, const Sucesos& sucesos);

// The same carried out on that side alone, journaled there under `ruta` (`path`).
void eliminar_en_fat(DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre, long long nivel,
                     std::string_view padre, bool carpeta, std::string_view ruta,
                     const Reloj& reloj, const Sucesos& sucesos);
void renombrar_en_fat(DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre,
                      std::string_view nuevo, long long nivel, std::string_view padre,
                      std::string_view path, const Reloj& reloj, const Sucesos& sucesos);

// The length of a content as the stores count it.
long long longitud(std::string_view contenido);

}  // namespace tovarn::espejo
