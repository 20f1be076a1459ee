// The field codec and the record tables.
#include <gtest/gtest.h>

#include "disk/mbr.h"
#include "ext3/registros.h"
#include "fat/registros.h"
#include "journal/log.h"
#include "shell/disco.h"

namespace tovarn {
namespace {

template <class R>
void EsperaQueLosCamposCubranElRegistro() {
  std::size_t fin = 0;
  for (const Campo& c : R::kCampos) {
    EXPECT_EQ(c.offset, fin) << c.nombre;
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

TEST(CodecDeCampos, UnTextoCortoDejaCerosHastaElFinDelCampo) {
  Disco d;
  d.bytes.fill(0xAA);
  d.poner(Disco::nombre, "dk");
  EXPECT_EQ(d.texto(Disco::nombre), "dk");
  for (std::size_t i = 2; i < Disco::nombre.ancho; ++i) EXPECT_EQ(d.bytes[i], 0) << i;
  EXPECT_EQ(d.bytes[Disco::tamano.offset], 0xAA);
}

TEST(CodecDeCampos, UnTextoQueLlenaElCampoNoLlevaTerminador) {
  Bloque b;
  std::string lleno(64, 'x');
  b.poner(Bloque::data, lleno);
  b.poner(Bloque::estado, "1");
  EXPECT_EQ(b.texto(Bloque::data), lleno);
  EXPECT_EQ(b.texto(Bloque::estado), "1");
}

TEST(CodecDeCampos, RechazaLoQueNoSePodriaLeerIgual) {
  Tabla t;
  EXPECT_THROW(t.poner(Tabla::nivel, 1000), std::logic_error);
  EXPECT_NO_THROW(t.poner(Tabla::nivel, 999));
  EXPECT_THROW(t.poner(Tabla::nombre, std::string(53, 'a')), std::logic_error);
  EXPECT_THROW(t.poner(Tabla::nombre, std::string("a\0b", 3)), std::logic_error);
}

}  // namespace
}  // namespace tovarn
