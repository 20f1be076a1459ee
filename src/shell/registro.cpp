// The field codec: the only code that turns field bytes into texts and numbers.
#include "shell/registro.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tovarn {

namespace registro_interno {

void fuera_del_registro() {
  throw std::logic_error("campo fuera del registro");
}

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
    if (valor > (kMax - d) / 10) {
      valor = kMax;
    } else {
      valor = valor * 10 + d;
    }
  }
  return negativo ? -valor : valor;
}

}  // namespace registro_interno

namespace {

// The field's bytes, once the field is known to lie inside its record.
unsigned char* destino_de(std::span<unsigned char> bytes, const Campo& campo) {
  if (campo.offset + campo.ancho > bytes.size()) registro_interno::fuera_del_registro();
  return bytes.data() + campo.offset;
}

// n bytes of text into the field, zeros after them up to its end (n <= its width).
void llenar(unsigned char* f, const Campo& campo, const char* texto, std::size_t n) {
  if (n != 0) std::memcpy(f, texto, n);
  if (n != campo.ancho) std::memset(f + n, 0, campo.ancho - n);
}

}  // namespace

std::string leer_texto(std::span<const unsigned char> bytes, const Campo& campo) {
  return std::string(vista_campo(bytes, campo));
}

void escribir_texto(std::span<unsigned char> bytes, const Campo& campo, std::string_view texto) {
  unsigned char* f = destino_de(bytes, campo);
  if (texto.size() > campo.ancho) {
    throw std::logic_error("texto demasiado largo para el campo " + std::string(campo.nombre));
  }
  if (!texto.empty() && std::memchr(texto.data(), '\0', texto.size()) != nullptr) {
    throw std::logic_error("texto con NUL para el campo " + std::string(campo.nombre));
  }
  llenar(f, campo, texto.data(), texto.size());
}

void escribir_numero_campo(std::span<unsigned char> bytes, const Campo& campo, long long valor) {
  unsigned char* f = destino_de(bytes, campo);
  char cifras[24];
  auto [fin, ec] = std::to_chars(cifras, cifras + sizeof cifras, valor);
  const auto n = static_cast<std::size_t>(fin - cifras);
  if (n > campo.ancho) {
    throw std::logic_error("texto demasiado largo para el campo " + std::string(campo.nombre));
  }
  llenar(f, campo, cifras, n);  // digits and a sign hold no NUL
}

void copiar_campo(std::span<unsigned char> destino, const Campo& a,
                  std::span<const unsigned char> origen, const Campo& de) {
  if (a.ancho != de.ancho) throw std::logic_error("campos de anchos distintos");
  const unsigned char* desde = registro_interno::inicio(origen, de);
  unsigned char* hacia = destino_de(destino, a);
  if (a.ancho != 0) std::memmove(hacia, desde, a.ancho);
}

}  // namespace tovarn
