// The partition dialogues: what they print and where they lay the partitions.
#include "menus/particiones.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "disco/mbr.h"
#include "menus/menu_disco.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;
using prueba::Orden;

// A wrong answer brings the whole menu back, so the expected output repeats this text once per
// menu answer.
constexpr const char* kCabeceraCreacion =
    "\n**********************\nCREANDO PARTICION\nDISCO: dk \n**********************\n\n"
    "Opciones: \n1. EXT3 - FAT \n2. FAT - EXT3 \n3. Regresar \n";
constexpr const char* kCabeceraFormateo =
    "\n**********************\nFORMATEO DE PARTICIONES\nDISCO: dk \n**********************\n\n"
    "Desea formatear las particiones? \n1. Si \n2. No \n";
// Only the FAT partition asks this, just before kFatCreada. That is why the scripts hold two
// answers: the first picks the menu option and the final 2 declines the password.
constexpr const char* kProteccion = "Desea proteger el sistema con contraseña?\n1. Si\n2. No\n";
constexpr const char* kExt3Creada = "Particion ext3 creada exitosamente!\n";
constexpr const char* kFatCreada = "Particion FAT creada exitosamente!\n";
constexpr const char* kArranque =
    "......\nConfigurando gestor de arranque...\nmbr creado exitosamente!\n";

// `raid` is the byte offset of the second partition and `sistema` the file system of the active
// one, "EXT3" or "FAT". The active start needs no field: it is 132 in both orders.
struct Colocacion {
  long long raid;
  const char* sistema;
};

class Particiones : public ::testing::Test {
 protected:
  // Fixes the date, replacing a value already in the environment. The re-format test compares
  // whole images byte for byte, which needs the dates stamped in two runs to agree.
  void SetUp() override { ::setenv("SOURCE_DATE_EPOCH", prueba::kEpocaFija, 1); }

  Mbr mbr(DiscoPrueba& d) { return prueba::registro_en<Mbr>(d.bytes(), kOffsetMbr); }
  long long particiones(DiscoPrueba& d) {
    return prueba::registro_en<Disco>(d.bytes(), 0).numero(Disco::particiones);
  }
  // The boot record reads the placement and the 4 MB partition size, and both
  // partitions' first records check out at their starts.
  void espera_colocacion(DiscoPrueba& d, const Colocacion& c, long long tamano = 2097086) {
    // The default `tamano` is half of what a 4 MB image has left after the first 132 bytes:
    // (4194304 - 132) / 2 = 2097086.
    Mbr m = mbr(d);
    EXPECT_EQ(m.texto(Mbr::inicio_activa), "132");
    EXPECT_EQ(m.numero(Mbr::inicio_raid), c.raid);
    EXPECT_EQ(m.texto(Mbr::sistema_archivos), c.sistema);
    EXPECT_EQ(m.texto(Mbr::tipo_particion), "Primaria");
    EXPECT_EQ(m.texto(Mbr::activa), "1");
    EXPECT_EQ(m.numero(Mbr::tamano_particion), tamano);
    EXPECT_EQ(particiones(d), 2);
    Imagen img(d.entorno().abrir(d.ctx().g.directorio));
    bool ext3_activa = std::string(c.sistema) == "EXT3";
    long long ext3_en = ext3_activa ? 132 : c.raid;
    long long fat_en = ext3_activa ? c.raid : 132;
    EXPECT_NO_THROW(abrir_ext3(img, ext3_en));
    EXPECT_NO_THROW(abrir_fat(img, fat_en));
    // EXT3 uses the same number of bytes in either position. The figure belongs to the 4 MB disk,
    // so this helper does not suit a disk of another size, even with `tamano` given.
    EXPECT_EQ(abrir_ext3(img, ext3_en).usados(), 2096825);
  }
};

TEST_F(Particiones, CrearExt3FatColocaLaFatTrasLoQueUsaLaExt3) {
  DiscoPrueba d(Orden::kNinguna);
  d.entrada("1\n2\n");
  crear_particion_opciones(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kCabeceraCreacion) + "......\nCreando particion EXT3...\n" +
                            kExt3Creada + "......\nCreando particion FAT...\n" + kProteccion +
                            kFatCreada + kArranque + "\nParticiones creadas\n");
  // The used bytes of EXT3 end at 132 + 2096825 = 2096957, and the mirror starts 512 bytes further
  // on, at 2097469.
  espera_colocacion(d, {2097469, "EXT3"});
  Imagen img(d.entorno().abrir(d.ctx().g.directorio));
  EXPECT_EQ(abrir_fat(img, 2097469).usados(), 2096520);
}

TEST_F(Particiones, CrearFatExt3ColocaLaExt3TrasLoQueUsaLaFat) {
  DiscoPrueba d(Orden::kNinguna);
  d.entrada("2\n2\n");
  crear_particion_opciones(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kCabeceraCreacion) + "......\nCreando particion FAT...\n" +
                            kProteccion + kFatCreada + "......\nCreando particion EXT3...\n" +
                            kExt3Creada + kArranque + "\nParticiones creadas\n");
  // FAT uses less than EXT3, so here the mirror starts earlier: 132 + 2096520 + 512 = 2097164.
  espera_colocacion(d, {2097164, "FAT"});
  Imagen img(d.entorno().abrir(d.ctx().g.directorio));
  EXPECT_EQ(abrir_fat(img, 132).usados(), 2096520);
}

TEST_F(Particiones, RegresarOUnNumeroErroneoNoTocanElDisco) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  // 0 and 7 lie outside the options 1 to 3 and lead back to the menu; 3 leaves it.
  d.entrada("0\n7\n3\n");
  crear_particion_opciones(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kCabeceraCreacion) + "Error\n" + kCabeceraCreacion + "Error\n" +
                            kCabeceraCreacion + "Regresando...\n");
  EXPECT_EQ(d.bytes(), antes);

  DiscoPrueba p;
  antes = p.bytes();
  p.entrada("5\n2\n");
  formatear_particion(p.ctx(), p.disco());
  EXPECT_EQ(p.salida(),
            std::string(kCabeceraFormateo) + "Error\n" + kCabeceraFormateo + "Regresando...\n");
  EXPECT_EQ(p.bytes(), antes);
}

TEST_F(Particiones, ReformatearDejaLaMismaColocacionYVaciaLasParticiones) {
  DiscoPrueba d(Orden::kNinguna);
  d.entrada("1\n2\n");
  crear_particion_opciones(d.ctx(), d.disco());
  auto recien = d.bytes();
  // A journal record on each partition is gone after the re-format.
  Imagen(d.entorno().abrir(d.ctx().g.directorio))
      .escribir(2097469 + 1000, std::vector<unsigned char>(10, 'x'));
  d.salida();
  d.entrada("1\n2\n");
  // The disk record is read back from the start of the image, so the format begins with what the
  // creation stored there.
  formatear_particion(d.ctx(), prueba::registro_en<Disco>(d.bytes(), 0));
  EXPECT_EQ(d.salida(), std::string(kCabeceraFormateo) + "......\nFormateando particion EXT3...\n" +
                            kExt3Creada + "......\nFormateando particion FAT...\n" + kProteccion +
                            kFatCreada + kArranque + "\nParticiones formateadas\n");
  espera_colocacion(d, {2097469, "EXT3"});
  EXPECT_EQ(d.bytes(), recien);
}

TEST_F(Particiones, ReformatearTrasIntercambiarPoneLaFatAlPrincipio) {
  DiscoPrueba d;  // EXT3 at 132, FAT at 2097469
  // The swap makes FAT the active system while it still lies at 2097469. The format takes its
  // order from the boot record, so FAT is laid first, at 132, and EXT3 moves behind it.
  editar_arranque(d.ctx(), d.disco());
  d.entrada("1\n2\n");
  formatear_particion(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kCabeceraFormateo) + "......\nFormateando particion FAT...\n" +
                            kProteccion + kFatCreada + "......\nFormateando particion EXT3...\n" +
                            kExt3Creada + kArranque + "\nParticiones formateadas\n");
  espera_colocacion(d, {2097164, "FAT"});
}

TEST_F(Particiones, UnDiscoDe128MbTieneSitioParaAmbas) {
  DiscoPrueba d(Orden::kNinguna, 128);
  d.entrada("1\n2\n");
  crear_particion_opciones(d.ctx(), d.disco());
  Mbr m = mbr(d);
  // The same halving as on the small disk: (134217728 - 132) / 2 = 67108798.
  EXPECT_EQ(m.numero(Mbr::tamano_particion), 67108798);
  Imagen img(d.entorno().abrir(d.ctx().g.directorio));
  long long fin_ext3 = 132 + abrir_ext3(img, 132).usados();
  long long raid = m.numero(Mbr::inicio_raid);
  EXPECT_EQ(raid, fin_ext3 + 512);
  FatLayout fat = abrir_fat(img, raid);
  EXPECT_LE(raid + fat.usados(), 128LL << 20);
  EXPECT_EQ(particiones(d), 2);
}

TEST_F(Particiones, UnTamanoSinSitioNoSeFormatea) {
  // A boot record whose partition size leaves no room, or more than the image holds.
  for (long long tamano : {0LL, -5LL, 1000LL, 3000000LL}) {
    DiscoPrueba d;
    Mbr m = mbr(d);
    // At 3000000 a single partition would still fit in the 4194304 bytes of the image, but two of
    // them would not.
    m.poner(Mbr::tamano_particion, tamano);
    Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir_registro(kOffsetMbr, m);
    // Taken after the boot record is altered, so the comparison below demands that the refusal
    // come before the format's first write.
    auto antes = d.bytes();
    d.entrada("1\n2\n");
    EXPECT_THROW(formatear_particion(d.ctx(), d.disco()), DiscoDanado) << tamano;
    EXPECT_EQ(d.bytes(), antes) << tamano;
  }
}

}  // namespace
}  // namespace tovarn
