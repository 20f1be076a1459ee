// Console reading rules: "%d" scanning, words, content lines and the pause.
#include "shell/consola.h"

#include <termios.h>
#include <unistd.h>

#include <climits>

#include "shell/errores.h"

namespace tovarn {

namespace {

// Reads answers from the input stream and prints to the output stream. Public calls run the
// `avisar` hook before touching either, and reads flush the output so that prompts are visible
// first. Scanning peeks before it consumes, so the character that ends a number or word stays
// unread for the next call. An input that ends before any data raises FinDeEntrada.
bool es_blanco(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Turns terminal echo off for its lifetime.
class SinEco {
 public:
  SinEco() {
    activo_ = ::tcgetattr(STDIN_FILENO, &antes_) == 0;
    if (activo_) {
      termios t = antes_;
      t.c_lflag &= static_cast<tcflag_t>(~ECHO);
      ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
  }
  // Runs during an exception too, so echo comes back even when the input ends in mid-read.
  ~SinEco() {
    if (activo_) ::tcsetattr(STDIN_FILENO, TCSANOW, &antes_);
  }
  SinEco(const SinEco&) = delete;
  SinEco& operator=(const SinEco&) = delete;

 private:
  termios antes_{};
  bool activo_ = false;
};

}  // namespace

Consola::Consola(std::istream& entrada, std::ostream& salida, bool terminal)
    : entrada_(entrada), salida_(salida), terminal_(terminal) {}

void Consola::linea(std::string_view texto) {
  avisar();
  salida_ << texto << '\n';
}

void Consola::escribir(std::string_view texto) {
  avisar();
  salida_ << texto;
}

int Consola::siguiente() {
  salida_.flush();
  return entrada_.get();
}

bool Consola::escanear_entero(int& valor) {
  salida_.flush();
  int c = entrada_.peek();
  while (c != EOF && es_blanco(c)) {
    entrada_.get();
    c = entrada_.peek();
  }
  if (c == EOF) throw FinDeEntrada();
  bool negativo = false;
  // A sign is consumed even when no digit follows: "-x" returns false with "x" next.
  if (c == '+' || c == '-') {
    negativo = c == '-';
    entrada_.get();
    c = entrada_.peek();
  }
  if (c == EOF || c < '0' || c > '9') return false;
  long long v = 0;
  while (c != EOF && c >= '0' && c <= '9') {
    entrada_.get();
    // Further digits are consumed but no longer added once v passes 2147483648, so v cannot
    // overflow. "99999999999" stops at 9999999999 and is clamped to INT_MAX. The limit is INT_MAX
    // + 1 so that INT_MIN can be read exactly.
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (c - '0');
    c = entrada_.peek();
  }
  if (negativo) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  valor = static_cast<int>(v);
  // Clears failbit but keeps eofbit: a number ended by the end of input counts, and the next read
  // still meets the end.
  entrada_.clear(entrada_.rdstate() & ~std::ios::failbit);
  return true;
}

int Consola::leer_numero(std::string_view mensaje) {
  avisar();
  int resultado = 0;
  int leido = 0;
  if (escanear_entero(leido)) return leido;
  for (;;) {
    // Data has been read in this call, so an input that ends here ends its last line.
    int c = siguiente();
    // For "a5b7", the strays "a" and "b" each print the message, 5 is replaced by 7, and the line
    // end returns 7. A lone "-" returns 0.
    if (c == EOF || c == '\n') return resultado;
    linea(mensaje);
    if (escanear_entero(leido)) resultado = leido;
  }
}

int Consola::leer_opcion(int maximo) {
  for (;;) {
    int n = leer_numero();
    if (n >= 1 && n <= maximo) return n;
    linea("Seleccione una opcion valida");
  }
}

std::string Consola::leer_palabra() {
  avisar();
  salida_.flush();
  int c = entrada_.peek();
  while (c != EOF && es_blanco(c)) {
    entrada_.get();
    c = entrada_.peek();
  }
  if (c == EOF) throw FinDeEntrada();
  std::string palabra;
  while (c != EOF && !es_blanco(c)) {
    palabra.push_back(static_cast<char>(entrada_.get()));
    c = entrada_.peek();
  }
  entrada_.clear(entrada_.rdstate() & ~std::ios::failbit);
  return palabra;
}

std::string Consola::leer_secreto() {
  avisar();
  if (!terminal_) return leer_palabra();
  std::string palabra;
  {
    // The inner block restores echo before the line end is printed, which stands in for the user's
    // unechoed Enter.
    SinEco sin_eco;
    palabra = leer_palabra();
  }
  salto();
  return palabra;
}

std::string Consola::leer_resto_linea() {
  avisar();
  if (siguiente() == EOF) throw FinDeEntrada();
  std::string texto;
  int c = entrada_.get();
  // An input that ends right after the skipped character is an error, while an empty line returns
  // an empty string.
  if (c == EOF) throw FinDeEntrada();
  while (c != EOF && c != '\n') {
    texto.push_back(static_cast<char>(c));
    c = entrada_.get();
  }
  entrada_.clear(entrada_.rdstate() & ~std::ios::failbit);
  return texto;
}

void Consola::esperar_tecla() {
  avisar();
  // The first read can take the line end left over from a previous answer; the second then waits
  // for the user.
  if (siguiente() == EOF) throw FinDeEntrada();
  if (siguiente() == EOF) throw FinDeEntrada();
}

}  // namespace tovarn
