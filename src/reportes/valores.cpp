// Writing the comma-separated value lists of the reports.
#include "reportes/valores.h"

namespace tovarn {

void ListaValores::agregar(std::string_view valor) {
  if (cuantos_ > 0) salida_ << (cuantos_ % kValoresPorLinea == 0 ? '\n' : ',');
  salida_ << valor;
  ++cuantos_;
}

void ListaValores::cerrar() {
  if (cuantos_ > 0 && cuantos_ % kValoresPorLinea == 0) salida_ << '\n';
  salida_ << '\n';
}

}  // namespace tovarn
