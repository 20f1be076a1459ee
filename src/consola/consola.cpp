// Console reading rules ("%d" scanning, words, content lines, the pause) and the
// output buffer.
#include "consola/consola.h"

#include <termios.h>
#include <unistd.h>

#include <climits>
#include <sstream>


namespace tovarn {

namespace {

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
  ~SinEco() {
    if (activo_) ::tcsetattr(STDIN_FILENO, TCSANOW, &antes_);
  }
  SinEco(const SinEco&) = delete;
  SinEco& operator=(const SinEco&) = delete;

 private:
  termios antes_{};
  bool activo_ = false;
};

// The characters an input buffer already holds, seen and passed over in one piece
// through the buffer's own accessors. A buffer that keeps none (one reading straight
// from a C stream) shows an empty piece; its characters are then taken one at a time.
struct Pendiente : std::streambuf {
  static std::string_view de(std::streambuf* b) {
    const char* desde = (b->*(&Pendiente::gptr))();
    const char* hasta = (b->*(&Pendiente::egptr))();
    return {desde, static_cast<std::size_t>(hasta - desde)};
  }
  static void saltar(std::streambuf* b, std::size_t n) {
    (b->*(&Pendiente::gbump))(static_cast<int>(n));
  }
};

}  // namespace

Consola::Consola(std::istream& entrada, std::ostream& salida, bool terminal)
    : entrada_(entrada),
      salida_(salida),
      terminal_(terminal),
      directo_(dynamic_cast<std::stringbuf*>(salida.rdbuf()) != nullptr),
      buffer_(new char[kCapacidad]) {}

Consola::~Consola() {
  entregar();
  salida_.flush();
}

void Consola::linea(std::string_view texto) {
  avisar();
  anadir(texto.data(), texto.size());
  anadir("\n", 1);
}

void Consola::escribir(std::string_view texto) {
  avisar();
  anadir(texto.data(), texto.size());
}

void Consola::vaciar() {
  avisar();
  entregar();
  salida_.flush();
}

void Consola::entregar() {
  if (usado_ == 0) return;
  salida_.write(buffer_.get(), static_cast<std::streamsize>(usado_));
  usado_ = 0;
}

void Consola::anadir_grande(const char* datos, std::size_t n) {
  entregar();
  if (n >= kCapacidad) {
    salida_.write(datos, static_cast<std::streamsize>(n));
    return;
  }
  std::char_traits<char>::copy(buffer_.get(), datos, n);
  usado_ = n;
  if (directo_) entregar();
}

std::streambuf* Consola::fuente() {
  if (!entrada_.good()) return nullptr;
  std::streambuf* b = entrada_.rdbuf();
  // Nothing left in the input's buffer: the next character may have to be waited for,
  // so everything printed so far is shown first.
  if (b->in_avail() <= 0) vaciar();
  return b;
}

int Consola::mirar() {
  std::streambuf* b = fuente();
  if (b == nullptr) return EOF;
  int c = b->sgetc();
  if (c == EOF) entrada_.setstate(std::ios::eofbit);
  return c;
}

int Consola::tomar() {
  std::streambuf* b = fuente();
  if (b == nullptr) return EOF;
  int c = b->sbumpc();
  if (c == EOF) entrada_.setstate(std::ios::eofbit);
  return c;
}

template <class Para>
void Consola::tomar_hasta(std::string& texto, Para para, bool pasarlo) {
  for (;;) {
    std::streambuf* b = fuente();
    if (b == nullptr) return;
    int c = b->sgetc();
    if (c == EOF) {
      entrada_.setstate(std::ios::eofbit);
      return;
    }
    std::string_view hay = Pendiente::de(b);
    if (hay.empty()) {
      if (para(static_cast<unsigned char>(c))) {
        if (pasarlo) b->sbumpc();
        return;
      }
      texto.push_back(static_cast<char>(c));
      b->sbumpc();
      continue;
    }
    std::size_t n = 0;
    while (n < hay.size() && !para(static_cast<unsigned char>(hay[n]))) ++n;
    texto.append(hay.data(), n);
    const bool hallado = n < hay.size();
    Pendiente::saltar(b, hallado && pasarlo ? n + 1 : n);
    if (hallado) return;
  }
}

bool Consola::escanear_entero(int& valor) {
  int c = mirar();
  while (c != EOF && es_blanco(c)) {
    tomar();
    c = mirar();
  }
  if (c == EOF) throw FinDeEntrada();
  bool negativo = false;
  if (c == '+' || c == '-') {
    negativo = c == '-';
    tomar();
    c = mirar();
  }
  if (c == EOF || c < '0' || c > '9') return false;
  long long v = 0;
  while (c != EOF && c >= '0' && c <= '9') {
    tomar();
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (c - '0');
    c = mirar();
  }
  if (negativo) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  valor = static_cast<int>(v);
  return true;
}

int Consola::leer_numero(std::string_view mensaje) {
  avisar();
  int resultado = 0;
  int leido = 0;
  if (escanear_entero(leido)) return leido;
  for (;;) {
    // Data has been read in this call, so an input that ends here ends its last line.
    int c = tomar();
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
  int c = mirar();
  while (c != EOF && es_blanco(c)) {
    tomar();
    c = mirar();
  }
  if (c == EOF) throw FinDeEntrada();
  std::string palabra;
  tomar_hasta(palabra, es_blanco, false);
  return palabra;
}

std::string Consola::leer_secreto() {
  avisar();
  if (!terminal_) return leer_palabra();
  std::string palabra;
  {
    SinEco sin_eco;
    palabra = leer_palabra();
  }
  salto();
  return palabra;
}

std::string Consola::leer_resto_linea() {
  avisar();
  if (tomar() == EOF) throw FinDeEntrada();
  if (mirar() == EOF) throw FinDeEntrada();
  std::string texto;
  auto fin_de_linea = [](unsigned char ch) { return ch == '\n'; };
  tomar_hasta(texto, fin_de_linea, true);
  return texto;
}

void Consola::esperar_tecla() {
  avisar();
  if (tomar() == EOF) throw FinDeEntrada();
  if (tomar() == EOF) throw FinDeEntrada();
}

}  // namespace tovarn
