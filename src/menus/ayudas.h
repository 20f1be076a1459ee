// The small helpers that every part of the program uses: text length, date stamps,
// the image path and the store's start-up check.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "menus/contexto.h"

namespace tovarn {

// The separator line of the store's and the disk's menus and dialogues (22 asterisks).
inline constexpr const char* kLineaEstrellas = "**********************";

// Bytes before the first NUL or the first byte 127, whichever comes first.
int getsize(std::string_view texto);

// True when the text holds a control character: a byte below 0x20, the byte 0x7f, or a
// C1 control in UTF-8 (0xC2 followed by 0x80 to 0x9F). A name holding one would reach
// the terminal as a control sequence (clearing the screen, retitling the window)
// wherever it is shown, so no new name may hold one; accented letters are not controls.
bool tiene_control(std::string_view texto);

// The moment every date is taken from: SOURCE_DATE_EPOCH (whole seconds, read as UTC)
// when the environment holds a valid one, else the local time.
std::tm momento_actual();

// fecha <- "%d/%m/%y %H:%M" of the current moment (every date stored in an image).
void settime(Contexto& ctx);
// fecha <- "%d_%m_%y-%H_%M" of the current moment (report file names).
void settime_reporte(Contexto& ctx);
// Both forms for a given moment.
std::string formato_fecha(const std::tm& t);
std::string formato_fecha_reporte(const std::tm& t);

// A name that can be both a disk header's `nombre` and a file name inside the store:
// 1 to 50 bytes, no "/", no control character, neither "." nor "..".
bool nombre_de_disco_valido(std::string_view nombre);

// directorio <- "sistema/" followed by the name.
void set_disco(Contexto& ctx, std::string_view nombre);

// Makes sure a directory exists, creating it with permissions 0777: at most five
// tries, "no" printed after each failure. Returns false when all five failed (a line
// end has then been printed).
bool asegurar_directorio(Contexto& ctx, const char* directorio);

// Start-up: makes sure "sistema/" exists; when it cannot be made, prints
// "No se pudo crear el directorio sistema/" and throws SalidaPrograma(1).
void inicializacion(Contexto& ctx);

// printf-style formatting into a string, for the program's texts with a conversion.
std::string formato(const char* plantilla, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tovarn
