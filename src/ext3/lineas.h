// The lines of a folder content: "name number\n", line 1 "." (the folder), line 2 ".."
// (its parent), then the entries in the order they were added.
#pragma once

#include <optional>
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

// Hands every line of the content to `visitar`, in order, as partir_lineas cuts them;
// stops early when `visitar` returns false.
template <class Visitar>
void cada_linea(std::string_view contenido, Visitar&& visitar) {
  std::size_t i = 0;
  while (i < contenido.size()) {
    std::size_t fin = contenido.find('\n', i);
    if (fin == std::string_view::npos) fin = contenido.size();
    std::string_view linea = contenido.substr(i, fin - i);
    std::size_t blanco = linea.find(' ');
    LineaCarpeta l = blanco == std::string_view::npos
                         ? LineaCarpeta{linea, {}}
                         : LineaCarpeta{linea.substr(0, blanco), linea.substr(blanco + 1)};
    if (!visitar(l)) return;
    i = fin + 1;
  }
}

// Line k (from 0) of the content, as partir_lineas cuts it; nullopt when there is none.
std::optional<LineaCarpeta> linea_en(std::string_view contenido, std::size_t k);

// The line's number read as a leading decimal (0 when none).
long long numero_de(const LineaCarpeta& linea);

// The line written again from its two parts, line end included.
std::string reconstruir(const LineaCarpeta& linea);
// The same, appended to `destino`.
void reconstruir_en(std::string& destino, const LineaCarpeta& linea);
// An entry line "%s %d\n".
std::string linea_de_entrada(std::string_view nombre, long long numero);

// True for the names of lines 1 and 2, which deletion and renaming never match.
bool es_punto(std::string_view nombre);

}  // namespace tovarn
