// The value lists of the bitmap and data reports.
//
// Values are separated by commas, 51 to a line: after the 51st value of a line a line
// end takes the place of the comma, and the last value has no comma after it. When
// the list is closed a line end follows the last value, so a list whose count is a
// multiple of 51 ends with an empty line (and an empty list is a single line end).
#pragma once

#include <ostream>
#include <string_view>

namespace tovarn {

inline constexpr long long kValoresPorLinea = 51;

class ListaValores {
 public:
  explicit ListaValores(std::ostream& salida) : salida_(salida) {}
  void agregar(std::string_view valor);
  void agregar(char valor) { agregar(std::string_view(&valor, 1)); }
  // Ends the list; nothing may be added afterwards.
  void cerrar();

 private:
  std::ostream& salida_;
  long long cuantos_ = 0;
};

}  // namespace tovarn
