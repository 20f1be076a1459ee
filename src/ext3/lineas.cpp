// Splitting a folder content into its lines and writing lines again.
#include "ext3/lineas.h"

#include <algorithm>
#include <limits>

namespace tovarn {

// The lines are views into `contenido`, which must outlive them. The extra slot reserved is for a
// last line without a line end.
std::vector<LineaCarpeta> partir_lineas(std::string_view contenido) {
  std::vector<LineaCarpeta> lineas;
  lineas.reserve(static_cast<std::size_t>(std::count(contenido.begin(), contenido.end(), '\n')) +
                 1);
  cada_linea(contenido, [&](const LineaCarpeta& l) {
    lineas.push_back(l);
    return true;
  });
  return lineas;
}

std::optional<LineaCarpeta> linea_en(std::string_view contenido, std::size_t k) {
  std::optional<LineaCarpeta> hallada;
  std::size_t i = 0;
  cada_linea(contenido, [&](const LineaCarpeta& l) {
    // For k = 2 the lines at 0 and 1 are passed over, the third is kept and the walk stops there.
    if (i++ < k) return true;
    hallada = l;
    return false;
  });
  return hallada;
}

// Leading blanks and one sign are accepted and reading stops at the first other character: " -12x"
// gives -12.
long long leer_numero_campo(const LineaCarpeta& linea) {
  std::string_view t = linea.numero;
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r')) ++i;
  bool negativo = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';
  constexpr long long kMax = std::numeric_limits<long long>::max() / 10 - 9;
  long long valor = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    // Once the value reaches kMax further digits are dropped, so the multiplication cannot
    // overflow.
    if (valor < kMax) valor = valor * 10 + (t[i] - '0');
  }
  return negativo ? -valor : valor;
}

// A line without a blank has an empty number and comes back with a blank added: "abc" becomes "abc
// \n".
void reconstruir_en(std::string& destino, const LineaCarpeta& linea) {
  destino += linea.nombre;
  destino += ' ';
  destino += linea.numero;
  destino += '\n';
}

std::string linea_de_entrada(std::string_view nombre, long long numero) {
  std::string s(nombre);
  s += ' ';
  s += std::to_string(numero);
  s += '\n';
  return s;
}

bool es_punto(std::string_view nombre) {
  return nombre == "." || nombre == "..";
}

}  // namespace tovarn
