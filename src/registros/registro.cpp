// The field codec: the only code that turns field bytes into texts and numbers.
#include "registros/registro.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tovarn {

namespace registro_interno {

void fuera_del_registro() {
  throw std::logic_error("campo fuera del registro");
}

void demasiado_largo(const Campo& c) {
  throw std::logic_error("texto demasiado largo para el campo " + std::string(c.nombre));
}

void con_nul(const Campo& c) {
  throw std::logic_error("texto con NUL para el campo " + std::string(c.nombre));
}

// Slow path of leer_numero_campo, for fields its quick digit loop cannot settle. A field of "
// -12x" skips the blank, takes the sign, stops at x and gives -12.
long long numero_completo(const unsigned char* f, std::size_t n) {
  std::size_t i = 0;
  auto blanco = [](unsigned char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
  };
  while (i < n && blanco(f[i])) ++i;
  bool negativo = false;
  if (i < n && (f[i] == '+' || f[i] == '-')) negativo = f[i++] == '-';
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long valor = 0;
  for (; i < n && f[i] >= '0' && f[i] <= '9'; ++i) {
    int d = f[i] - '0';
    // Tested before multiplying, so the sum never overflows. Once valor is kMax the test holds for
    // every further digit, which keeps it there.
    if (valor > (kMax - d) / 10) {
      valor = kMax;
    } else {
      valor = valor * 10 + d;
    }
  }
  return negativo ? -valor : valor;
}

}  // namespace registro_interno

std::string leer_texto(std::span<const unsigned char> bytes, const Campo& campo) {
  return std::string(vista_campo(bytes, campo));
}

void copiar_campo(std::span<unsigned char> destino, const Campo& a,
                  std::span<const unsigned char> origen, const Campo& de) {
  // Equal widths let the bytes be copied raw, including any that follow the first NUL, with
  // nothing to cut or pad.
  if (a.ancho != de.ancho) throw std::logic_error("campos de anchos distintos");
  const unsigned char* desde = registro_interno::inicio(origen, de);
  unsigned char* hacia = registro_interno::inicio(destino, a);
  // memmove, because both fields may lie in the same record and overlap.
  if (a.ancho != 0) std::memmove(hacia, desde, a.ancho);
}

}  // namespace tovarn
