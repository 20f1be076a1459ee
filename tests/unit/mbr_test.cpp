// The boot record: the partition selector and the two writers.
#include "disco/mbr.h"
#include "menus/apertura.h"

#include <gtest/gtest.h>

#include "menus/menu_disco.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;
using prueba::Orden;

// Takes the active start, the raid start and the system in that order; other fields keep what a
// fresh Mbr holds.
Mbr mbr_de(const char* activa, const char* raid, const char* sistema) {
  Mbr m;
  m.poner(Mbr::inicio_activa, activa);
  m.poner(Mbr::inicio_raid, raid);
  m.poner(Mbr::sistema_archivos, sistema);
  return m;
}

struct CasoSelector {
  const char* sistema;
  int selector;
  long long inicio;
  SistemaArchivos esperado;
};

class Selector : public ::testing::TestWithParam<CasoSelector> {};

// Selector 0 picks the raid start; 1, 7 and -1 all pick the active one. The record names the
// system of the active partition, so the raid one gets the opposite: "EXT3" with selector 0 gives
// 2097469 and kFat.
TEST_P(Selector, EligeElInicioYElSistemaDeLaParticion) {
  DiscoPrueba d(Orden::kNinguna);
  Imagen img(d.entorno().abrir("sistema/dk"));
  const CasoSelector& c = GetParam();
  Particion p = ubicar_particion(mbr_de("132", "2097469", c.sistema), c.selector, img);
  EXPECT_EQ(p.inicio, c.inicio);
  EXPECT_EQ(p.sistema, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Selector,
    ::testing::Values(CasoSelector{"EXT3", 1, 132, SistemaArchivos::kExt3},
                      CasoSelector{"EXT3", 0, 2097469, SistemaArchivos::kFat},
                      CasoSelector{"EXT3", 7, 132, SistemaArchivos::kExt3},
                      CasoSelector{"EXT3", -1, 132, SistemaArchivos::kExt3},
                      CasoSelector{"FAT", 1, 132, SistemaArchivos::kFat},
                      CasoSelector{"FAT", 0, 2097469, SistemaArchivos::kExt3},
                      // Anything but "EXT3" counts as FAT for the active partition.
                      CasoSelector{"", 1, 132, SistemaArchivos::kFat},
                      CasoSelector{"", 0, 2097469, SistemaArchivos::kExt3}));

// Both starts get the same bad text, so selectors 1 and 0 must each reject it. The image has 4 MiB
// = 4194304 bytes, hence valid starts run from 132 to 4194303, and 131 and 4194304 sit just
// outside.
TEST(Selector, UnInicioFueraDeLaImagenEsDano) {
  DiscoPrueba d(Orden::kNinguna);
  Imagen img(d.entorno().abrir("sistema/dk"));
  for (const char* inicio : {"", "0", "131", "-5", "4194304", "9999999999"}) {
    EXPECT_THROW(ubicar_particion(mbr_de(inicio, inicio, "EXT3"), 1, img), DiscoDanado) << inicio;
    EXPECT_THROW(ubicar_particion(mbr_de(inicio, inicio, "EXT3"), 0, img), DiscoDanado) << inicio;
  }
  // The raid start is empty here and nothing is thrown: the start that was not selected goes
  // unchecked.
  EXPECT_EQ(ubicar_particion(mbr_de("4194303", "", "EXT3"), 1, img).inicio, 4194303);
}

// The match is exact, in case and in length. This is stricter than ubicar_particion, which takes
// an unnamed system as FAT.
TEST(Mbr, SoloExt3YFatNombranUnSistema) {
  EXPECT_TRUE(mbr_nombra_sistema(mbr_de("", "", "EXT3")));
  EXPECT_TRUE(mbr_nombra_sistema(mbr_de("", "", "FAT")));
  EXPECT_FALSE(mbr_nombra_sistema(mbr_de("", "", "")));
  EXPECT_FALSE(mbr_nombra_sistema(mbr_de("", "", "ext3")));
  EXPECT_FALSE(mbr_nombra_sistema(mbr_de("", "", "FAT3")));
}

// Expected record after arranque(..., "Primaria", 1, 2097086). The size is half of what follows
// byte 132: (4194304 - 132) / 2 = 2097086.
Mbr completo(const char* activa, const char* raid, const char* sistema) {
  Mbr m = mbr_de(activa, raid, sistema);
  m.poner(Mbr::tipo_particion, "Primaria");
  m.poner(Mbr::activa, "1");
  m.poner(Mbr::tamano_particion, "2097086");
  return m;
}

TEST(Arranque, EscribeElRegistroCompletoEnSuLugar) {
  DiscoPrueba d(Orden::kNinguna);
  {
    // The inner block ends the life of `abierto` before the image is inspected.
    DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
    arranque(d.ctx(), abierto, 132, 2097469, "EXT3", "Primaria", 1, 2097086);
  }
  EXPECT_EQ(d.salida(), "mbr creado exitosamente!\n");
  EXPECT_EQ(prueba::registro_en<Mbr>(d.bytes(), kOffsetMbr), completo("132", "2097469", "EXT3"));
  EXPECT_EQ(prueba::registro_en<Disco>(d.bytes(), 0), d.disco());  // the header is untouched
}

TEST(EditarArranque, IntercambiaLasParticionesYDosVecesDejaTodoComoEstaba) {
  DiscoPrueba d(Orden::kNinguna);
  {
    DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
    arranque(d.ctx(), abierto, 132, 2097469, "EXT3", "Primaria", 1, 2097086);
  }
  // Takes the creation message out of the captured output, so that the empty text expected below
  // belongs to the swap alone.
  d.salida();
  editar_arranque(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), "");
  // The starts trade places and the system flips with them, so each start still goes with its own
  // system: 132 stays EXT3, now as the raid partition.
  EXPECT_EQ(prueba::registro_en<Mbr>(d.bytes(), kOffsetMbr), completo("2097469", "132", "FAT"));
  editar_arranque(d.ctx(), d.disco());
  EXPECT_EQ(prueba::registro_en<Mbr>(d.bytes(), kOffsetMbr), completo("132", "2097469", "EXT3"));
}

// An empty system is not "EXT3", so the first swap writes "EXT3" and the second "FAT". Two swaps
// therefore don't restore a blank record, unlike a named one.
TEST(EditarArranque, EnUnDiscoEnBlancoLosIniciosQuedanVaciosYElSistemaEsExt3) {
  DiscoPrueba d(Orden::kNinguna);
  editar_arranque(d.ctx(), d.disco());
  Mbr esperado;
  esperado.poner(Mbr::sistema_archivos, "EXT3");
  EXPECT_EQ(prueba::registro_en<Mbr>(d.bytes(), kOffsetMbr), esperado);
  editar_arranque(d.ctx(), d.disco());
  esperado.poner(Mbr::sistema_archivos, "FAT");
  EXPECT_EQ(prueba::registro_en<Mbr>(d.bytes(), kOffsetMbr), esperado);
}

TEST(EditarArranque, CopiaLosBytesDeLosIniciosTalCualEstan) {
  DiscoPrueba d(Orden::kNinguna);
  Mbr raro;
  raro.bytes[Mbr::inicio_activa.offset + 5] = 'z';  // text after a NUL, kept by the copy
  // The leading zeros would be lost if the swap went through a number: "0042" would come back as
  // "42".
  raro.poner(Mbr::inicio_raid, "0042");
  {
    Imagen img(d.entorno().abrir("sistema/dk"));
    img.escribir_registro(kOffsetMbr, raro);
  }
  editar_arranque(d.ctx(), d.disco());
  Mbr m = prueba::registro_en<Mbr>(d.bytes(), kOffsetMbr);
  EXPECT_EQ(m.texto(Mbr::inicio_activa), "0042");
  EXPECT_EQ(m.bytes[Mbr::inicio_raid.offset + 5], 'z');
}

TEST(EditarArranque, UnaImagenQueNoSeLeeEsDanoYNoSeEscribe) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  // Makes the first read fail, so the swap has to stop before it has anything to write.
  d.entorno().fallar_lectura = 1;
  EXPECT_THROW(editar_arranque(d.ctx(), d.disco()), DiscoDanado);
  EXPECT_EQ(d.bytes(), antes);
}

}  // namespace
}  // namespace tovarn
