// The program's exceptional outcomes. Expected outcomes (a name in use, a full
// partition) are printed where they happen; only these travel up the call stack.
#pragma once

#include <stdexcept>
#include <string>

namespace tovarn {

// A damaged or unreadable disk image: thrown by the image and record layers and by
// every check on a number read from an image, caught once by the disk menu, which
// prints "Error: el disco esta dañado (...)" and shows itself again.
class DiscoDanado : public std::runtime_error {
 public:
  explicit DiscoDanado(const std::string& descripcion) : std::runtime_error(descripcion) {}
};

// Standard input has ended: the dialogue in progress is abandoned at that read and
// the run ends with the shutdown banner (caught in the program's entry point).
class FinDeEntrada : public std::exception {
 public:
  const char* what() const noexcept override { return "fin de la entrada"; }
};

// The run must end at once with the given exit status (a store that cannot be made).
class SalidaPrograma : public std::exception {
 public:
  explicit SalidaPrograma(int estado) : estado(estado) {}
  const char* what() const noexcept override { return "salida del programa"; }
  int estado;
};

}  // namespace tovarn
