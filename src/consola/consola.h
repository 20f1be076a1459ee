// The console: the one object through which the program reads and writes.
//
// It carries the reading rules of every dialogue: numbers scanned like "%d"
// (`leer_numero`), one word, the rest of a line after one skipped character, and the
// pause. When a read finds that standard input has ended it throws FinDeEntrada,
// which the entry point catches to end the run; a read that got data succeeds.
//
// Output is gathered in the console's own buffer and handed to the stream in large
// pieces: when the buffer fills, before a read that would wait for the user (so every
// prompt is shown first), when `vaciar` is called, and when the console is destroyed
// (also while an exception unwinds). A string stream gets every text at once, as its
// owner may read it at any moment.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tovarn {

// Standard input has ended: the dialogue in progress is abandoned at that read and
// the run ends with the shutdown banner (caught in the program's entry point).
class FinDeEntrada : public std::exception {
 public:
  const char* what() const noexcept override { return "fin de la entrada"; }
};

class Consola {
 public:
  // `terminal` says that `entrada` is an interactive terminal on descriptor 0: secrets
  // are then read with echo turned off.
  Consola(std::istream& entrada, std::ostream& salida, bool terminal = false);
  // Hands what is left to the stream and flushes it.
  ~Consola();
  Consola(const Consola&) = delete;
  Consola& operator=(const Consola&) = delete;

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

  // Hands the buffered output to the stream and flushes the stream.
  void vaciar();

  // The stream, with everything printed so far already handed to it.
  std::ostream& salida() {
    avisar();
    entregar();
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

  static constexpr std::size_t kCapacidad = 64 * 1024;

  void anadir(const char* datos, std::size_t n) {
    if (n > kCapacidad - usado_) {
      anadir_grande(datos, n);
      return;
    }
    std::char_traits<char>::copy(buffer_.get() + usado_, datos, n);
    usado_ += n;
    if (directo_) entregar();
  }
  void anadir_grande(const char* datos, std::size_t n);
  void entregar();  // the buffer to the stream, without flushing it
  // The input's buffer, null once the stream has ended or failed. When it holds nothing
  // more that it has already received, the output is flushed first.
  std::streambuf* fuente();
  // The next character of the input (left there) or EOF, the stream's end-of-file state
  // kept as the stream itself keeps it. Through `fuente`, a read that has to wait for the
  // user always shows everything printed before it.
  int mirar();
  int tomar();  // the same character, taken
  // Appends to `texto` the characters up to the first one for which `para` holds (or the
  // input's end), a buffered piece at a time; that character is passed over when
  // `pasarlo`, else left in the input.
  template <class Para>
  void tomar_hasta(std::string& texto, Para para, bool pasarlo);
  // One "%d" conversion; true when a number was read. Throws at end of input before data.
  bool escanear_entero(int& valor);

  std::istream& entrada_;
  std::ostream& salida_;
  bool terminal_;
  bool directo_;  // the stream is a string stream: nothing is kept back
  std::unique_ptr<char[]> buffer_;
  std::size_t usado_ = 0;
  std::function<void()> aviso_;
};

}  // namespace tovarn
