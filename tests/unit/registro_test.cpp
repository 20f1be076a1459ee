// The field codec and the record tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "disco/mbr.h"
#include "registros/ext3.h"
#include "registros/fat.h"
#include "registros/log.h"
#include "registros/disco.h"

namespace tovarn {
namespace {

// Walks the table in its listed order, expecting each field to start where the one before it ended
// and the last to end at kTamano. A gap, an overlap or fields listed out of offset order all fail,
// so a widened field means moving those after it.
template <class R>
void EsperaQueLosCamposCubranElRegistro() {
  std::size_t fin = 0;
  for (const Campo& c : R::kCampos) {
    EXPECT_EQ(c.offset, fin) << c.nombre;
    // Continues from the field's own offset rather than from the running total, so one misplaced
    // field does not make all the later ones fail.
    fin = c.offset + c.ancho;
  }
  EXPECT_EQ(fin, R::kTamano);
}

TEST(TablasDeCampos, CadaTablaCubreSuRegistroSinHuecos) {
  EsperaQueLosCamposCubranElRegistro<Disco>();
  EsperaQueLosCamposCubranElRegistro<Mbr>();
  EsperaQueLosCamposCubranElRegistro<Superbloque>();
  EsperaQueLosCamposCubranElRegistro<Inodo>();
  EsperaQueLosCamposCubranElRegistro<Bloque>();
  EsperaQueLosCamposCubranElRegistro<Boot>();
  EsperaQueLosCamposCubranElRegistro<Tabla>();
  EsperaQueLosCamposCubranElRegistro<Datos>();
  EsperaQueLosCamposCubranElRegistro<Log>();
}

// Text without leading digits reads as 0 and raises no error, so a caller cannot tell "abc" or an
// empty field from a stored 0.
TEST(CodecDeCampos, LeeNumerosComoUnPrefijoDecimal) {
  struct Caso {
    const char* texto;
    long long esperado;
  } casos[] = {{"", 0}, {"-1", -1}, {"12abc", 12}, {"abc", 0}, {"  79", 79}, {"+5", 5}, {"-", 0}};
  for (const auto& c : casos) {
    Disco d;
    d.poner(Disco::tamano, c.texto);
    EXPECT_EQ(d.numero(Disco::tamano), c.esperado) << c.texto;
  }
}

// What the C library reads from the same text: strtoll on the field's text up to its
// first NUL, with a negative value beyond range read as minus the largest one.
long long como_strtoll(const std::string& campo) {
  std::string texto = campo.substr(0, campo.find('\0'));
  errno = 0;
  long long v = std::strtoll(texto.c_str(), nullptr, 10);
  // strtoll clamps to LLONG_MIN below the range, and also returns it for the exact text
  // "-9223372036854775808"; both become -9223372036854775807 here.
  return v == LLONG_MIN ? -LLONG_MAX : v;
}

TEST(CodecDeCampos, LeeCadaNumeroComoLaBibliotecaDeC) {
  // Chosen around the edges of the format: '/' and ':' are the characters next to '0' and '9', so
  // "/9" gives 0 and "9:" gives 9. The entry with an inner NUL needs its explicit length 5, and
  // reads as 12.
  const std::string contenidos[] = {
      "",
      "0",
      "7",
      "123",
      "00042",
      "12abc",
      "12 34",
      std::string("12\0"
                  "34",
                  5),
      "  79",
      "\t\n\v\f\r-3",
      "+5",
      "-5",
      "-",
      "+",
      "+-5",
      "- 5",
      "abc",
      "/9",
      ":9",
      "9:",
      "9/",
      "\xff"
      "1",
      "1\xff",
      "999999999999999999",
      "9999999999999999999",
      "-9999999999999999999",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "000000000000000000001",
      "123456789012345678901234567890",
      "-123456789012345678901234567890",
  };
  for (const std::string& contenido : contenidos) {
    // The field lies between digits, so that a read past either end would show; it is
    // tried both filled (no terminator) and followed by zeros.
    for (std::size_t sobra : {std::size_t{0}, std::size_t{3}}) {
      // With "7" and no spare bytes the field is one byte wide amid 8s, so reading on would give
      // 78888 instead of 7. The empty content with no spare bytes makes a field of width zero,
      // which must read as 0.
      const Campo campo{"prueba", 5, contenido.size() + sobra};
      std::vector<unsigned char> bytes(campo.offset + campo.ancho + 4, '8');
      for (std::size_t i = 0; i < campo.ancho; ++i) {
        bytes[campo.offset + i] =
            i < contenido.size() ? static_cast<unsigned char>(contenido[i]) : 0;
      }
      EXPECT_EQ(leer_numero_campo(bytes, campo), como_strtoll(contenido))
          << "[" << contenido << "] + " << sobra;
    }
  }
}

TEST(CodecDeCampos, EscribeCadaNumeroComoSuTextoDecimal) {
  const long long valores[] = {0,
                               1,
                               9,
                               10,
                               -1,
                               -9,
                               -10,
                               12345,
                               -12345,
                               999999999999999999,
                               LLONG_MAX,
                               LLONG_MIN,
                               LLONG_MIN + 1};
  for (long long v : valores) {
    const std::string texto = std::to_string(v);
    // A field as wide as the text (no terminator) and one wider; one narrower refuses.
    for (std::size_t ancho : {texto.size(), texto.size() + 4}) {
      const Campo campo{"prueba", 3, ancho};
      std::vector<unsigned char> bytes(campo.offset + ancho + 3, 0xAA);
      escribir_numero_campo(bytes, campo, v);
      // The three 0xAA bytes on each side must survive. For -10 in a field of 7, the expected
      // bytes are three 0xAA, "-10", four zeros and three 0xAA.
      std::vector<unsigned char> esperado(bytes.size(), 0xAA);
      std::copy(texto.begin(), texto.end(), esperado.begin() + 3);
      std::fill(esperado.begin() + 3 + static_cast<std::ptrdiff_t>(texto.size()),
                esperado.begin() + 3 + static_cast<std::ptrdiff_t>(ancho), 0);
      EXPECT_EQ(bytes, esperado) << v << " en " << ancho;
      // LLONG_MIN is written in full but reads back one higher, the only value here that does not
      // survive the round trip.
      EXPECT_EQ(leer_numero_campo(bytes, campo), v == LLONG_MIN ? -LLONG_MAX : v) << v;
    }
    std::vector<unsigned char> bytes(texto.size() + 2, 0xAA);
    EXPECT_THROW(escribir_numero_campo(bytes, Campo{"prueba", 0, texto.size() - 1}, v),
                 std::logic_error)
        << v;
  }
}

TEST(CodecDeCampos, UnCampoFueraDelRegistroSeRechazaAlLeerYAlEscribir) {
  Disco d;
  // Two of its bytes lie inside the record and the third just past the end. The whole field is
  // checked, not the bytes a call would touch: even writing "a", which would fit, must throw.
  const Campo fuera{"fuera", Disco::kTamano - 2, 3};
  EXPECT_THROW(d.numero(fuera), std::logic_error);
  EXPECT_THROW(d.texto(fuera), std::logic_error);
  EXPECT_THROW(d.vista(fuera), std::logic_error);
  EXPECT_THROW(d.es(fuera, ""), std::logic_error);
  EXPECT_THROW(d.poner(fuera, "a"), std::logic_error);
  EXPECT_THROW(d.poner(fuera, 1), std::logic_error);
  EXPECT_THROW(d.copiar(fuera, d, fuera), std::logic_error);
}

TEST(CodecDeCampos, EsComparaElTextoEnteroDelCampo) {
  Bloque b;
  std::string lleno(Bloque::data.ancho, 'x');
  // A full field has no terminator, so the comparison must stop at the field's width. A NUL in the
  // compared text must not match the zero padding: "a" differs from "a\0".
  struct Caso {
    std::string puesto, comparado;
    bool igual;
  } casos[] = {
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"abc", "abcd", false},
      {"", "", true},
      {"", "a", false},
      {lleno, lleno, true},
      {lleno, lleno + "x", false},
      {lleno, lleno.substr(1), false},
      {"a", std::string("a\0", 2), false},
      {"", std::string("\0", 1), false},
      {"ab", std::string("a\0", 2), false},
      {"abc", "abd", false},
  };
  for (const Caso& c : casos) {
    b.bytes.fill('y');  // nothing of an earlier text or past the field may count
    b.poner(Bloque::data, c.puesto);
    EXPECT_EQ(b.es(Bloque::data, c.comparado), c.igual) << c.puesto << " / " << c.comparado;
    EXPECT_EQ(b.vista(Bloque::data), c.puesto);
  }
}

TEST(CodecDeCampos, UnNumeroDejaCerosHastaElFinDelCampo) {
  struct Caso {
    long long valor;
    std::string texto;
  } casos[] = {{0, "0"}, {7, "7"}, {-42, "-42"}, {999, "999"}};
  for (const Caso& c : casos) {
    Tabla t;
    // Starts from nonzero bytes, since zeros already in the record would hide a missing fill.
    t.bytes.fill(0xAA);
    t.poner(Tabla::nivel, c.valor);
    EXPECT_EQ(t.texto(Tabla::nivel), c.texto);
    for (std::size_t i = c.texto.size(); i < Tabla::nivel.ancho; ++i) {
      EXPECT_EQ(t.bytes[Tabla::nivel.offset + i], 0) << c.valor << " " << i;
    }
  }
  Tabla t;
  // The field holds three characters and the sign takes one, so -99 is the lowest value that fits.
  EXPECT_THROW(t.poner(Tabla::nivel, -100), std::logic_error);
}

TEST(CodecDeCampos, UnTextoCortoDejaCerosHastaElFinDelCampo) {
  Disco d;
  d.bytes.fill(0xAA);
  d.poner(Disco::nombre, "dk");
  EXPECT_EQ(d.texto(Disco::nombre), "dk");
  for (std::size_t i = 2; i < Disco::nombre.ancho; ++i) EXPECT_EQ(d.bytes[i], 0) << i;
  // The zero fill must end with `nombre` and leave the next value alone.
  EXPECT_EQ(d.bytes[Disco::tamano.offset], 0xAA);
}

TEST(CodecDeCampos, UnTextoQueLlenaElCampoNoLlevaTerminador) {
  Bloque b;
  std::string lleno(64, 'x');
  b.poner(Bloque::data, lleno);
  b.poner(Bloque::estado, "1");
  // Reading must stop at the field's width, as no NUL marks the end of these 64 characters.
  EXPECT_EQ(b.texto(Bloque::data), lleno);
  EXPECT_EQ(b.texto(Bloque::estado), "1");
}

TEST(CodecDeCampos, RechazaLoQueNoSePodriaLeerIgual) {
  Tabla t;
  EXPECT_THROW(t.poner(Tabla::nivel, 1000), std::logic_error);
  EXPECT_NO_THROW(t.poner(Tabla::nivel, 999));
  EXPECT_THROW(t.poner(Tabla::nombre, std::string(53, 'a')), std::logic_error);
  // Stored as given, this text would read back as just "a", so it is refused rather than cut
  // short.
  EXPECT_THROW(t.poner(Tabla::nombre, std::string("a\0b", 3)), std::logic_error);
}

}  // namespace
}  // namespace tovarn
