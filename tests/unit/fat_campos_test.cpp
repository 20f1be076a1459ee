// The in-place reads of FAT record fields that the scans use answer as the whole parse and
// the plain text of the field do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fat/particion.h"
#include "registros/registro.h"

namespace tovarn::prueba {
namespace {

using fat_interno::es_libre;
using fat_interno::TextoBuscado;

// A table record whose field holds exactly `bytes` and then zeros.
Tabla con_campo(const Campo& campo, const std::string& bytes) {
  Tabla t;
  std::copy(bytes.begin(), bytes.end(), t.bytes.begin() + static_cast<long>(campo.offset));
  return t;
}

TEST(CamposFat, UnNumeroLeidoEnSuSitioEsElDelCodec) {
  const std::string textos[] = {"",    "0",   "1",         "-1",        "  5",       "+3",
                                "12a", "-",   "-x",        "007",       "\t7",       "x1",
                                "1 2", "--1", "999999999", "-99999999", "9999999999"};
  for (const Campo& campo : {Tabla::primer_bloque, Tabla::nivel, Tabla::estado}) {
    for (const std::string& texto : textos) {
      std::string bytes = texto.substr(0, campo.ancho);
      Tabla t = con_campo(campo, bytes);
      EXPECT_EQ(leer_numero_campo(t.bytes, campo),
                registro_interno::numero_completo(t.bytes.data() + campo.offset, campo.ancho))
          << campo.nombre << " '" << bytes << "'";
    }
  }
}

TEST(CamposFat, UnRegistroEsLibreCuandoSuEstadoLeeCero) {
  const char* estados[] = {"0", "1", "", "00", "01", "10", "9", " 0", "-0", "x", "2"};
  for (const char* estado : estados) {
    Tabla t = con_campo(Tabla::estado, estado);
    EXPECT_EQ(es_libre(t.bytes), leer_numero_campo(t.bytes, Tabla::estado) == 0) << estado;
  }
}

TEST(CamposFat, UnNombreBuscadoCoincideSoloConElTextoEntero) {
  const std::string largo51(51, 'n');
  const std::string largo52(52, 'n');
  // What the field holds (then zeros) and, beside, what may follow its end.
  struct Campo_ {
    std::string texto;
    std::string tras_el_fin;  // bytes after the NUL that ends the text
  } campos[] = {
      {"", ""},           {"a", ""},          {"abcdefg", ""}, {"abcdefgh", ""}, {"abcdefghi", ""},
      {"abcdefgx", ""},   {"abcdefghiz", ""}, {largo51, ""},   {largo52, ""},    {"abc", "basura"},
      {"abcdefg", "hij"}, {"c001", ""},       {"c002", ""},    {"c0011", ""},
  };
  const std::string buscados[] = {
      "",         "a",         "ab",       "abc",        "abcdefg",
      "abcdefgh", "abcdefghi", "abcdefgx", "abcdefghiz", largo51,
      largo52,    "c001",      "c00",      "c0011",      std::string(53, 'n')};
  for (const auto& c : campos) {
    std::string bytes = c.texto;
    if (!c.tras_el_fin.empty()) bytes += std::string(1, '\0') + c.tras_el_fin;
    Tabla t = con_campo(Tabla::nombre, bytes.substr(0, Tabla::nombre.ancho));
    for (const std::string& b : buscados) {
      const bool esperado = leer_texto(t.bytes, Tabla::nombre) == b;
      EXPECT_EQ(texto_es(t.bytes, Tabla::nombre, b), esperado) << c.texto << " / " << b;
      EXPECT_EQ(TextoBuscado(Tabla::nombre, b).en(t.bytes), esperado) << c.texto << " / " << b;
    }
  }
}

TEST(CamposFat, UnTextoBuscadoEnUnCampoCortoSeComparaEntero) {
  // `estado` holds three bytes: too few for the word comparison.
  for (const char* estado : {"1", "0", "10", "100"}) {
    Tabla t = con_campo(Tabla::estado, estado);
    for (const char* buscado : {"1", "0", "10", "100", "", "1000"}) {
      EXPECT_EQ(TextoBuscado(Tabla::estado, buscado).en(t.bytes),
                leer_texto(t.bytes, Tabla::estado) == buscado)
          << estado << " / " << buscado;
    }
  }
}

TEST(CamposFat, UnTextoVistoEnSuSitioEsElDelCodec) {
  // Lengths around each eight-byte word, the full field, and bytes the word test could
  // take for a NUL (high bytes, 0x01 just after the NUL, UTF-8 letters).
  std::string textos[] = {"",
                          "a",
                          "abcdefg",
                          "abcdefgh",
                          "abcdefghi",
                          std::string(15, 'x'),
                          std::string(16, 'x'),
                          std::string(51, 'n'),
                          std::string(52, 'n'),
                          "\x80\xff\x7f",
                          "a\x01",
                          "camión ñandú",
                          std::string(8, '\x80') + "z"};
  for (const std::string& texto : textos) {
    for (const std::string& tras : {std::string(), std::string("\x01\x01") + "basura"}) {
      std::string bytes = texto;
      if (!tras.empty()) bytes += std::string(1, '\0') + tras;
      Tabla t = con_campo(Tabla::nombre, bytes.substr(0, Tabla::nombre.ancho));
      EXPECT_EQ(std::string(vista_campo(t.bytes, Tabla::nombre)),
                bytes.substr(0, std::min(bytes.find('\0'), Tabla::nombre.ancho)))
          << texto.size() << " '" << texto << "'";
    }
  }
}

}  // namespace
}  // namespace tovarn::prueba
