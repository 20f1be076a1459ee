// Handing on the verifier's problems, and making image texts fit for a line.
#include "verificador/informe.h"

namespace tovarn::verificacion {

// Counts and forwards problems, and turns raw image bytes into text that fits a report line.
void Informe::problema(const std::string& texto) {
  ++problemas_;
  al_hallar_(texto);
}

std::string imprimible(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (unsigned char c : texto) r += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return r;
}

std::string mostrar(std::string_view texto) {
  constexpr std::size_t kMaximo = 60;
  // The cut comes before the cleaning; at most 63 bytes come out.
  if (texto.size() <= kMaximo) return imprimible(texto);
  return imprimible(texto.substr(0, kMaximo)) + "...";
}

std::string mostrar_ruta(std::string_view ruta) {
  constexpr std::size_t kMaximo = 80;
  // A path of 100 bytes shows as "/..." and its last 80; an empty one, the root, as "/".
  std::string texto = ruta.size() <= kMaximo ? "/" : "/...";
  texto += imprimible(ruta.size() <= kMaximo ? ruta : ruta.substr(ruta.size() - kMaximo));
  return texto;
}

bool comprobar_campo(Informe& inf, std::string_view donde, std::span<const unsigned char> bytes,
                     const Campo& campo, std::string_view esperado) {
  if (campo_es(bytes, campo, esperado)) return true;
  inf.problema(std::string(donde) + ": " + std::string(campo.nombre) + " es '" +
               mostrar(vista_campo(bytes, campo)) + "' y deberia ser '" + std::string(esperado) +
               "'");
  return false;
}

}  // namespace tovarn::verificacion
