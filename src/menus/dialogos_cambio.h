// What the dialogues of the mirrored changes share: the banner, the name questions and
// their refusals, the in-use pauses, the refusals of a plan, the mirror login of the
// EXT3 family, the wording of a change's events, and the clock and the event callback a
// change is applied with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "espejo/comun.h"
#include "menus/contexto.h"

namespace tovarn::cambios {

// An empty line, the star line, the file system's line (left out when `sistema` is
// empty), the title and the star line again.
void banner(Consola& c, std::string_view sistema, std::string_view titulo);

// Prints the question and reads one name, checked at once: nullopt (after the refusal
// "Nombre no valido (1 a 51 caracteres, sin '/')") when it is not valid.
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

// "Enter para continuar" and a key: the pause after a name found in use.
void pausa_en_uso(Consola& c);
// True when `repetidos` (the EXT3 lines of that name) is 0. Otherwise prints the in-use
// alert once per match, then pauses, and returns false.
bool nombre_libre_ext3(Consola& c, int repetidos);
// Prints the refusal of a plan's outcome (the FAT same-name folder, the depth, room,
// journal) and returns false; true for kNinguno. A name in use is told by the callers.
bool sin_rechazo(Consola& c, espejo::Rechazo rechazo);

// Prints the line the person reads for each event a change tells, as it comes.
espejo::Sucesos en_consola(Consola& c);
// Takes the run's date stamp and returns it: a change's dates, each taken at its point.
std::string fecha_ahora(Contexto& ctx);
espejo::Reloj reloj(Contexto& ctx);

// The FAT mirror's login of the EXT3 family: asked until it succeeds, once per mount,
// right after a change's room check and before its first write on either partition.
void login_espejo(Contexto& ctx, DiscoAbierto& abierto);

}  // namespace tovarn::cambios
