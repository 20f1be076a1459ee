// The verifier's report: one line per problem found, handed on as it is found, and
// their count.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "registros/registro.h"

namespace tovarn::verificacion {

// Receives one problem's line, without its line end.
using AlHallar = std::function<void(std::string_view linea)>;

class Informe {
 public:
  // `al_hallar` must outlive the report.
  explicit Informe(const AlHallar& al_hallar) : al_hallar_(al_hallar) {}

  // Hands one problem on as a line of its own.
  void problema(const std::string& texto);
  long long problemas() const { return problemas_; }

 private:
  const AlHallar& al_hallar_;
  long long problemas_ = 0;
};

// A text taken from an image made safe for the terminal, whole: bytes that are not
// printable ASCII become '?'.
std::string imprimible(std::string_view texto);

// A text taken from an image made fit for one line: made safe as `imprimible` does, and
// a long text cut to its first 60 bytes followed by "...".
std::string mostrar(std::string_view texto);

// A path from a file system's root as a line shows it: "/" followed by the path, made
// fit like `mostrar` but keeping the last bytes of a long path.
std::string mostrar_ruta(std::string_view ruta);

// Reports "<donde>: <field> es '<text>' y deberia ser '<expected>'" when the field's
// text is not exactly the expected one; true when it is.
bool comprobar_campo(Informe& inf, std::string_view donde, std::span<const unsigned char> bytes,
                     const Campo& campo, const std::string& esperado);
inline bool comprobar_campo(Informe& inf, std::string_view donde,
                            std::span<const unsigned char> bytes, const Campo& campo,
                            long long esperado) {
  return comprobar_campo(inf, donde, bytes, campo, std::to_string(esperado));
}

}  // namespace tovarn::verificacion
