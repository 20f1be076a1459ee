// The text rules every layer shares: how long a stored text is, which names may be
// given, and printf-style formatting into a string.
#pragma once

#include <string>
#include <string_view>

namespace tovarn {

// Bytes before the first NUL or the first byte 127, whichever comes first.
int getsize(std::string_view texto);

// True when the text holds a control character: a byte below 0x20, the byte 0x7f, or a
// C1 control in UTF-8 (0xC2 followed by 0x80 to 0x9F). A name holding one would reach
// the terminal as a control sequence (clearing the screen, retitling the window)
// wherever it is shown, so no new name may hold one; accented letters are not controls.
bool tiene_control(std::string_view texto);

// A name that can be both a disk header's `nombre` and a file name inside the store:
// 1 to 50 bytes, no "/", no control character, neither "." nor "..".
bool nombre_de_disco_valido(std::string_view nombre);

// printf-style formatting into a string, for the program's texts with a conversion.
std::string formato(const char* plantilla, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tovarn
