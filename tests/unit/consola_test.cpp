// The console's reading rules: numbers, menu choices, words, content lines, the pause
// and the end of input.
#include "consola/consola.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "imagen/errores.h"

namespace tovarn {
namespace {

// Printed once for each stray character. The part up to the space is the default retry message and
// the line end is added by the console, as the custom message test below shows.
constexpr const char* kError = "Error, ingrese numero: \n";

// Runs a console over in-memory text. The streams are declared before the console because members
// are built in declaration order and the console is built on both of them.
struct Terminal {
  explicit Terminal(const std::string& texto) : in(texto), consola(in, out) {}
  // Drains what the console left unread. The iterator takes raw characters from the buffer, so
  // blanks and line ends are kept. It consumes them, so a second call gives an empty string.
  std::string resto() {
    std::string r((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return r;
  }
  std::istringstream in;
  std::ostringstream out;
  Consola consola;
};

struct CasoNumero {
  const char* nombre;
  const char* entrada;
  int valor;
  int errores;        // error lines printed
  const char* resto;  // what the next read meets
};

class LeerNumero : public ::testing::TestWithParam<CasoNumero> {};

// The read comes first because the output and the leftover are only meaningful after it. For
// "abc\n7\n" three error lines are printed, 7 is returned and nothing is left.
TEST_P(LeerNumero, DevuelveElNumeroConLasLineasDeErrorDeCadaCaracterSobrante) {
  const CasoNumero& caso = GetParam();
  Terminal t(caso.entrada);
  EXPECT_EQ(t.consola.leer_numero(), caso.valor);
  std::string esperado;
  for (int i = 0; i < caso.errores; ++i) esperado += kError;
  EXPECT_EQ(t.out.str(), esperado);
  EXPECT_EQ(t.resto(), caso.resto);
}

// Without an error, a number stops at the first character that is no digit and leaves it: "5x"
// gives 5 and leaves "x\n". After an error the number must end its line, which is then consumed:
// "x5y" discards the 5 and waits for the next line. Values beyond int are clamped to its limits.
// The case names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Casos, LeerNumero,
    ::testing::Values(
        CasoNumero{"Tres", "3\n", 3, 0, "\n"},
        // abc costs three lines; then the number on the next line is taken.
        CasoNumero{"AbcTresErroresYEspera", "abc\n7\n", 7, 3, ""},
        CasoNumero{"X5", "x5\n", 5, 1, ""},
        // x5y: one line for x, one for y after 5, then it waits for a number.
        CasoNumero{"X5y", "x5y\n9\n", 9, 2, ""}, CasoNumero{"CincoX", "5x\n", 5, 0, "x\n"},
        CasoNumero{"DoceAbc", "12abc\n", 12, 0, "abc\n"},
        CasoNumero{"BlancosYNegativo", "  \n\n  -4\n", -4, 0, "\n"},
        CasoNumero{"SignoMas", "+8\n", 8, 0, "\n"},
        // A sign with no digit is consumed; the line end then ends the read.
        CasoNumero{"SoloSigno", "-\n", 0, 0, ""}, CasoNumero{"SignoYLetra", "-x\n3\n", 3, 1, ""},
        CasoNumero{"GrandeSatura", "99999999999\n", INT_MAX, 0, "\n"},
        CasoNumero{"MuyNegativoSatura", "-99999999999999999999999\n", INT_MIN, 0, "\n"},
        CasoNumero{"MaximoInt", "2147483647\n", INT_MAX, 0, "\n"},
        CasoNumero{"MinimoInt", "-2147483648\n", INT_MIN, 0, "\n"},
        CasoNumero{"UnoMasQueElMaximo", "2147483648\n", INT_MAX, 0, "\n"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(LeerNumero, UsaElMensajeDeReintentoQueSeLeDa) {
  Terminal t("a4\n");
  EXPECT_EQ(t.consola.leer_numero("Error, ingrese numero:.. "), 4);
  EXPECT_EQ(t.out.str(), "Error, ingrese numero:.. \n");
}

// Only the first pair spells out its type, and the other braces convert to it. The second read
// must throw because the first one used up the whole input, even where it returned 0 for a lone
// sign.
TEST(LeerNumero, UnaUltimaLineaSinFinDeLineaCuenta) {
  for (auto [entrada, valor] : {std::pair{"6", 6}, {"x5", 5}, {"-", 0}, {"x-", 0}}) {
    Terminal t(entrada);
    EXPECT_EQ(t.consola.leer_numero(), valor) << entrada;
    EXPECT_THROW(t.consola.leer_numero(), FinDeEntrada) << entrada;
  }
}

// With a menu of 4, both 9 and 0 are refused, each with its own line, and the read goes on until 2
// fits.
TEST(LeerOpcion, RechazaLoQueQuedaFueraDelMenu) {
  Terminal t("9\n0\n2\n");
  EXPECT_EQ(t.consola.leer_opcion(4), 2);
  EXPECT_EQ(t.out.str(), "Seleccione una opcion valida\nSeleccione una opcion valida\n");
}

// The blank that ends a word stays in the input. The next word read skips it, and a rest-of-line
// read drops it as its one extra character.
TEST(LeerPalabra, SaltaBlancosYDejaElRestoSinLeer) {
  Terminal t("  \n\tuno dos\n");
  EXPECT_EQ(t.consola.leer_palabra(), "uno");
  EXPECT_EQ(t.consola.leer_palabra(), "dos");
  EXPECT_EQ(t.resto(), "\n");
}

TEST(LeerPalabra, NoTieneLimiteDeLargo) {
  std::string larga(5000, 'a');
  Terminal t(larga + "\n");
  EXPECT_EQ(t.consola.leer_palabra(), larga);
}

TEST(LeerSecreto, FueraDeUnTerminalEsUnaPalabra) {
  Terminal t("clave resto\n");
  EXPECT_EQ(t.consola.leer_secreto(), "clave");
  EXPECT_EQ(t.out.str(), "");
}

// The character dropped first is the line end an earlier read left behind. The trailing blank of
// the content is kept.
TEST(LeerRestoLinea, SaltaUnCaracterYTomaLaLineaSinSuFin) {
  Terminal t("\nhola mundo \nsiguiente\n");
  EXPECT_EQ(t.consola.leer_resto_linea(), "hola mundo ");
  EXPECT_EQ(t.resto(), "siguiente\n");
}

TEST(LeerRestoLinea, UnaLineaVaciaEsUnTextoVacio) {
  Terminal t("\n\nx\n");
  EXPECT_EQ(t.consola.leer_resto_linea(), "");
  EXPECT_EQ(t.resto(), "x\n");
}

// Content cut by the end of input is still returned. With nothing after the dropped character the
// same read throws, as the RestoDeLinea case below shows.
TEST(LeerRestoLinea, UnaUltimaLineaSinFinDeLineaCuenta) {
  Terminal t("\nfinal");
  EXPECT_EQ(t.consola.leer_resto_linea(), "final");
}

// An input that reaches the console in pieces (each one a refill of the buffer), or with
// no buffer at all, each character handed over alone as a C stream's is.
class EntradaEnPiezas : public std::streambuf {
 public:
  // The text is joined from the member, since the parameter has been moved from. Each piece needs
  // at least one character, because underflow hands out p[0].
  EntradaEnPiezas(std::vector<std::string> piezas, bool sin_buffer)
      : piezas_(std::move(piezas)), sin_buffer_(sin_buffer) {
    for (const std::string& p : piezas_) todo_ += p;
  }

 protected:
  // Peeks without consuming. Buffered, it exposes the next piece as the get area, which points
  // into piezas_, so that vector must not change afterwards. Unbuffered, it leaves pos_ alone.
  int_type underflow() override {
    if (sin_buffer_) return pos_ < todo_.size() ? traits_type::to_int_type(todo_[pos_]) : eof();
    if (siguiente_ == piezas_.size()) return eof();
    std::string& p = piezas_[siguiente_++];
    setg(p.data(), p.data(), p.data() + p.size());
    return traits_type::to_int_type(p[0]);
  }
  // The base version advances the get area pointer, but unbuffered mode has no get area, so this
  // one must advance pos_ itself.
  int_type uflow() override {
    if (!sin_buffer_) return std::streambuf::uflow();
    return pos_ < todo_.size() ? traits_type::to_int_type(todo_[pos_++]) : eof();
  }

 private:
  static int_type eof() { return traits_type::eof(); }
  std::vector<std::string> piezas_;
  bool sin_buffer_;
  std::string todo_;
  std::size_t pos_ = 0;
  std::size_t siguiente_ = 0;
};

TEST(LeerRestoLineaYPalabra, DanLoMismoSeaComoSeaQueLlegueLaEntrada) {
  struct Caso {
    std::vector<std::string> piezas;
    const char* lecturas;  // 'L' a rest of line, 'P' a word
    std::vector<std::string> esperado;
    std::string resto;
  } casos[] = {
      {{"\nhola ", "mun", "do\nsig", "uiente\n"}, "LP", {"hola mundo", "siguiente"}, "\n"},
      {{"  pa", "la", "bra", " x y\n", "z"}, "PL", {"palabra", "x y"}, "z"},
      {{"\nabc\n", "def\n"}, "LP", {"abc", "def"}, "\n"},
      {{"\n", "\n", "otra\n"}, "LL", {"", "tra"}, ""},
      {{"\nfi", "nal"}, "L", {"final"}, ""},
      {{" \t", "\nuna", "\tdos"}, "PP", {"una", "dos"}, ""},
  };
  // Both modes must give the same readings. In the "LL" case the first read drops a line end and
  // finds an empty line; the second drops the "o" and returns "tra".
  for (bool sin_buffer : {false, true}) {
    for (const Caso& c : casos) {
      EntradaEnPiezas fuente(c.piezas, sin_buffer);
      std::istream in(&fuente);
      std::ostringstream out;
      Consola consola(in, out);
      std::vector<std::string> leido;
      for (const char* l = c.lecturas; *l != '\0'; ++l) {
        leido.push_back(*l == 'L' ? consola.leer_resto_linea() : consola.leer_palabra());
      }
      std::string resto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(leido, c.esperado) << c.piezas[0] << (sin_buffer ? " sin buffer" : "");
      EXPECT_EQ(resto, c.resto) << c.piezas[0] << (sin_buffer ? " sin buffer" : "");
    }
  }
}

// Two characters are taken: the line end left by the previous answer, then the key itself, here
// "x".
TEST(EsperarTecla, LeeElFinDeLaRespuestaYUnCaracterMas) {
  Terminal t("\nxyz\n");
  t.consola.esperar_tecla();
  EXPECT_EQ(t.resto(), "yz\n");
}

TEST(Consola, LineaAnadeElFinDeLineaYEscribirNo) {
  Terminal t("");
  t.consola.linea("a");
  t.consola.escribir("b\n");
  t.consola.escribir("c");
  EXPECT_EQ(t.out.str(), "a\nb\nc");
}

// Every read that finds the input ended, before it got any data, throws.
struct CasoFin {
  const char* nombre;
  const char* entrada;
  // A plain function pointer is enough because the lambdas capture nothing.
  void (*leer)(Consola&);
};

class FinDeLaEntrada : public ::testing::TestWithParam<CasoFin> {};

TEST_P(FinDeLaEntrada, LaLecturaLanzaFinDeEntrada) {
  Terminal t(GetParam().entrada);
  EXPECT_THROW(GetParam().leer(t.consola), FinDeEntrada);
}

// These inputs end while the read still needs data. "x5y" throws because its 5 is discarded and no
// further line comes; "9\n" is refused as an option and the retry then meets the end.
INSTANTIATE_TEST_SUITE_P(
    Lecturas, FinDeLaEntrada,
    ::testing::Values(CasoFin{"NumeroVacio", "", [](Consola& c) { c.leer_numero(); }},
                      CasoFin{"NumeroSoloBlancos", " \n \n", [](Consola& c) { c.leer_numero(); }},
                      CasoFin{"NumeroTrasBasura", "abc", [](Consola& c) { c.leer_numero(); }},
                      CasoFin{"NumeroTrasUnaLetra", "x5y", [](Consola& c) { c.leer_numero(); }},
                      CasoFin{"OpcionFueraDeRango", "9\n", [](Consola& c) { c.leer_opcion(4); }},
                      CasoFin{"Palabra", "  \n", [](Consola& c) { c.leer_palabra(); }},
                      CasoFin{"RestoDeLinea", "\n", [](Consola& c) { c.leer_resto_linea(); }},
                      CasoFin{"RestoDeLineaSinNada", "", [](Consola& c) { c.leer_resto_linea(); }},
                      CasoFin{"Tecla", "\n", [](Consola& c) { c.esperar_tecla(); }}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tovarn
