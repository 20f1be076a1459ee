// The verifier's report: one line per problem found, handed on as it is found, and
// their count.
#pragma once

#include <charconv>
#include <concepts>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "registros/registro.h"

namespace tovarn::verificacion {

// Receives one problem's line, without its line end.
using AlHallar = std::function<void(std::string_view linea)>;

// Receives the records in use that the checks look at in the journals and the FAT table
// and data regions, for a caller that reads them too (the picture): it then need not look
// at them again.
class VistaRegistros {
 public:
  virtual ~VistaRegistros() = default;
  // A scan of the whole region of `n` records of `tamano` bytes from absolute `inicio`
  // (record 1's) begins.
  virtual void region(long long inicio, long long tamano, long long n) = 0;
  // Record k of that region is in use, its bytes as the scan sees them: a journal slot
  // whose `estado` reads non-zero (the never-written space left unread, as
  // recorrer_registros leaves it), a FAT table or data record whose `estado` is "1".
  virtual void registro(long long k, std::span<const unsigned char> bytes) = 0;
};

class Informe {
 public:
  // `al_hallar` must outlive the report.
  explicit Informe(const AlHallar& al_hallar) : al_hallar_(al_hallar) {}

  // Hands one problem on as a line of its own.
  void problema(const std::string& texto);
  long long problemas() const { return problemas_; }

  // Told of the records in use the checks look at, when set.
  VistaRegistros* vista = nullptr;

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

// True when the field's text is exactly `esperado` (the decimal text of a number), with
// no copy made.
inline bool campo_es(std::span<const unsigned char> bytes, const Campo& campo,
                     std::string_view esperado) {
  return texto_es(bytes, campo, esperado);
}
inline bool campo_es(std::span<const unsigned char> bytes, const Campo& campo, long long esperado) {
  char cifras[24];
  auto [fin, error] = std::to_chars(cifras, cifras + sizeof cifras, esperado);
  return texto_es(bytes, campo, std::string_view(cifras, static_cast<std::size_t>(fin - cifras)));
}

// Reports "<donde>: <field> es '<text>' y deberia ser '<expected>'" when the field's
// text is not exactly the expected one; true when it is.
bool comprobar_campo(Informe& inf, std::string_view donde, std::span<const unsigned char> bytes,
                     const Campo& campo, std::string_view esperado);
inline bool comprobar_campo(Informe& inf, std::string_view donde,
                            std::span<const unsigned char> bytes, const Campo& campo,
                            long long esperado) {
  return campo_es(bytes, campo, esperado) ||
         comprobar_campo(inf, donde, bytes, campo, std::to_string(esperado));
}
// The same, the place named by donde() only when the field is wrong: the checks of every
// record in use would otherwise spend most of their time naming places.
template <class Donde, class Esperado>
requires std::invocable<Donde&>
bool comprobar_campo(Informe& inf, Donde&& donde, std::span<const unsigned char> bytes,
                     const Campo& campo, const Esperado& esperado) {
  return campo_es(bytes, campo, esperado) ||
         comprobar_campo(inf, std::string_view(donde()), bytes, campo, esperado);
}

}  // namespace tovarn::verificacion
