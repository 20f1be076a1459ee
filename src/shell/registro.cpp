// The field codec: the only code that turns field bytes into texts and numbers.
#include "shell/registro.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tovarn {

namespace {

std::span<const unsigned char> campo_de(std::span<const unsigned char> bytes, const Campo& c) {
  if (c.offset + c.ancho > bytes.size()) throw std::logic_error("campo fuera del registro");
  return bytes.subspan(c.offset, c.ancho);
}

}  // namespace

std::string leer_texto(std::span<const unsigned char> bytes, const Campo& campo) {
  auto f = campo_de(bytes, campo);
  std::size_t n = 0;
  while (n < f.size() && f[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(f.data()), n);
}

long long leer_numero_campo(std::span<const unsigned char> bytes, const Campo& campo) {
  auto f = campo_de(bytes, campo);
  std::size_t i = 0;
  auto blanco = [](unsigned char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
  };
  while (i < f.size() && blanco(f[i])) ++i;
  bool negativo = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negativo = f[i++] == '-';
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long valor = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
    int d = f[i] - '0';
    if (valor > (kMax - d) / 10) {
      valor = kMax;
    } else {
      valor = valor * 10 + d;
    }
  }
  return negativo ? -valor : valor;
}

void escribir_texto(std::span<unsigned char> bytes, const Campo& campo, std::string_view texto) {
  if (campo.offset + campo.ancho > bytes.size()) throw std::logic_error("campo fuera del registro");
  if (texto.size() > campo.ancho) {
    throw std::logic_error("texto demasiado largo para el campo " + std::string(campo.nombre));
  }
  if (texto.find('\0') != std::string_view::npos) {
    throw std::logic_error("texto con NUL para el campo " + std::string(campo.nombre));
  }
  auto f = bytes.subspan(campo.offset, campo.ancho);
  std::size_t i = 0;
  for (; i < texto.size(); ++i) f[i] = static_cast<unsigned char>(texto[i]);
  for (; i < f.size(); ++i) f[i] = 0;
}

void escribir_numero_campo(std::span<unsigned char> bytes, const Campo& campo, long long valor) {
  escribir_texto(bytes, campo, std::to_string(valor));
}

void copiar_campo(std::span<unsigned char> destino, const Campo& a,
                  std::span<const unsigned char> origen, const Campo& de) {
  if (a.ancho != de.ancho) throw std::logic_error("campos de anchos distintos");
  auto desde = campo_de(origen, de);
  if (a.offset + a.ancho > destino.size()) throw std::logic_error("campo fuera del registro");
  std::copy(desde.begin(), desde.end(), destino.begin() + static_cast<std::ptrdiff_t>(a.offset));
}

}  // namespace tovarn
