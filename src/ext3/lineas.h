// The lines of a folder content: "name number\n", line 1 "." (the folder), line 2 ".."
// (its parent), then the entries in the order they were added.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovarn {

struct LineaCarpeta {
  std::string_view nombre;  // the text before the first blank
  std::string_view numero;  // the text after it, up to the line end
};

// The content's lines in order (a last line without a line end counts).
std::vector<LineaCarpeta> partir_lineas(std::string_view contenido);

// The line's number read as a leading decimal (0 when none).
long long numero_de(const LineaCarpeta& linea);

// The line written again from its two parts, line end included.
std::string reconstruir(const LineaCarpeta& linea);
// An entry line "%s %d\n".
std::string linea_de_entrada(std::string_view nombre, long long numero);

// True for the names of lines 1 and 2, which deletion and renaming never match.
bool es_punto(std::string_view nombre);

}  // namespace tovarn
