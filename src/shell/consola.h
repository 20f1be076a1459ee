// The console: the one object through which the program reads and writes.
//
// It carries the reading rules of every dialogue: numbers scanned like "%d"
// (`leer_numero`), one word, the rest of a line after one skipped character, and the
// pause. When a read finds that standard input has ended it throws FinDeEntrada,
// which the entry point catches to end the run; a read that got data succeeds.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace tovarn {

class Consola {
 public:
  // `terminal` says that `entrada` is an interactive terminal on descriptor 0: secrets
  // are then read with echo turned off.
  Consola(std::istream& entrada, std::ostream& salida, bool terminal = false);

  // A text without a conversion is printed as a line.
  void linea(std::string_view texto);
  // A text printed exactly as it stands (its own "\n" are line ends).
  void escribir(std::string_view texto);
  void salto() { escribir("\n"); }

  // The numeric input of every menu: "%d" scanning with the retry loop that prints
  // `mensaje` as a line after each stray character. Throws FinDeEntrada at end of input.
  int leer_numero(std::string_view mensaje = "Error, ingrese numero: ");
  // A menu choice from 1 to `maximo`; "Seleccione una opcion valida" otherwise.
  int leer_opcion(int maximo);
  // One word: leading white space skipped, up to the next white space (left unread).
  std::string leer_palabra();
  // One word read without echo when the input is a terminal (a line end is printed
  // after it there); otherwise exactly leer_palabra.
  std::string leer_secreto();
  // Skips exactly one character (the line end of the previous answer), then takes the
  // rest of the line; the line end is consumed and not part of the result.
  std::string leer_resto_linea();
  // The pause after displays and reports: reads one character, then one more.
  void esperar_tecla();

  std::ostream& salida() {
    avisar();
    return salida_;
  }

  // `aviso` runs first in every output and input call and whenever `salida()` is handed
  // out (an empty one runs nothing): what must happen before the user sees anything or
  // is asked anything, such as writing out an image's pending writes.
  void al_usar(std::function<void()> aviso) { aviso_ = std::move(aviso); }

 private:
  void avisar() {
    if (aviso_) aviso_();
  }

  int siguiente();  // next character or EOF, flushing the output first
  // One "%d" conversion; true when a number was read. Throws at end of input before data.
  bool escanear_entero(int& valor);

  std::istream& entrada_;
  std::ostream& salida_;
  bool terminal_;
  std::function<void()> aviso_;
};

}  // namespace tovarn
