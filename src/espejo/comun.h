// What the mirrored changes share: the banner, the name and depth rules, the lookups
// that tell whether a partition will find an entry, and the room check made just before
// a change's first write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "fat/pasos.h"
#include "menus/contexto.h"
#include "registros/disco.h"
#include "registros/fat.h"

namespace tovarn::espejo {

// An empty line, the star line, the file system's line (left out when `sistema` is
// empty), the title and the star line again.
void banner(Consola& c, std::string_view sistema, std::string_view titulo);

// Prints the question and reads one name, checked at once: nullopt (after the refusal)
// when it is not valid.
std::optional<std::string> pedir_nombre(Consola& c, std::string_view pregunta);
// A deletion's dialogue up to its progress line: the banner, the name, "Eliminando...".
// nullopt when the kind is neither "dir" nor "file" or the name is refused.
std::optional<std::string> dialogo_eliminar(Consola& c, std::string_view sistema,
                                            std::string_view tipo);
// A rename's banner and its two names, each checked as it is read.
struct Renombre {
  std::string viejo;
  std::string nuevo;
};
std::optional<Renombre> dialogo_renombrar(Consola& c, std::string_view sistema);

// The edit's banner (no file system line) and its one question: the new content.
std::string dialogo_editar(Consola& c);

// A name holds 1 to 51 bytes (what a FAT `nombre` holds) and no "/". Otherwise prints
// the refusal and returns false.
bool nombre_valido(Consola& c, std::string_view nombre);
// A new entry's FAT `nivel` must fit its field; otherwise prints the refusal.
bool profundidad_valida(Consola& c, long long nivel);
// FAT files a folder's entries under the folder's name and depth, so a second folder of
// one name at one depth would share the first one's entries. False, with the alert,
// when the FAT partition already holds such a folder anywhere (`existe`).
bool carpeta_unica_en_fat(Consola& c, bool existe);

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

// The lines the FAT steps tell, printed as they come.
AvisosFat avisos(Consola& c);
// The FAT name check of a creation or a rename: 1 when `nombre` is taken in folder
// (nivel, padre), after the in-use lines, "Enter para continuar" and a key; else 0.
// `carpeta_en_nivel` as PasosFat::repetido sets it.
int repetido_en_fat(Consola& c, PasosFat& fat, long long nivel, std::string_view padre,
                    std::string_view nombre, bool& carpeta_en_nivel);
// Deletes the folder (or file) `nombre` of FAT folder (nivel, padre) on the side of
// `fat`: plans the release (every check), journals it on that side ("COPIA:" on the
// mirror) under `ruta`, writes it and, on the active side, prints its lines.
void eliminar_en_fat(Contexto& ctx, DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre,
                     long long nivel, std::string_view padre, bool carpeta, std::string_view ruta);
// Renames the file `nombre` of FAT folder (nivel, padre) to `nuevo` on the side of
// `fat`, then journals it under `path` and, on the active side, prints the outcome.
void renombrar_en_fat(Contexto& ctx, DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre,
                      std::string_view nuevo, long long nivel, std::string_view padre,
                      std::string_view path);

// The check before the first write: `espacio` says whether every partition the change
// writes has room; each journal flagged must have a free slot. Prints the refusal (room
// before journal) and returns false when anything is short.
bool hay_lugar(Contexto& ctx, DiscoAbierto& abierto, bool espacio, bool bitacora_activa,
               bool bitacora_espejo);

// The FAT mirror's login of the EXT3 family: asked until it succeeds, once per mount,
// right after a change's room check and before its first write on either partition.
void login_espejo(Contexto& ctx, DiscoAbierto& abierto);

// The length of a content as the stores count it.
long long longitud(std::string_view contenido);

}  // namespace tovarn::espejo
