// Splitting a folder content into its lines and writing lines again.
#include "ext3/lineas.h"

#include <limits>

namespace tovarn {

std::vector<LineaCarpeta> partir_lineas(std::string_view contenido) {
  std::vector<LineaCarpeta> lineas;
  std::size_t i = 0;
  while (i < contenido.size()) {
    std::size_t fin = contenido.find('\n', i);
    if (fin == std::string_view::npos) fin = contenido.size();
    std::string_view linea = contenido.substr(i, fin - i);
    std::size_t blanco = linea.find(' ');
    if (blanco == std::string_view::npos) {
      lineas.push_back({linea, {}});
    } else {
      lineas.push_back({linea.substr(0, blanco), linea.substr(blanco + 1)});
    }
    i = fin + 1;
  }
  return lineas;
}

long long numero_de(const LineaCarpeta& linea) {
  std::string_view t = linea.numero;
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r')) ++i;
  bool negativo = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';
  constexpr long long kMax = std::numeric_limits<long long>::max() / 10 - 9;
  long long valor = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (valor < kMax) valor = valor * 10 + (t[i] - '0');
  }
  return negativo ? -valor : valor;
}

std::string reconstruir(const LineaCarpeta& linea) {
  std::string s(linea.nombre);
  s += ' ';
  s += linea.numero;
  s += '\n';
  return s;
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
