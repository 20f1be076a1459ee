// Whole sessions on a disk whose active partition is FAT, laid out first or made active
// with option 5: every change is copied to the EXT3 mirror and journaled on both, and
// the mount stamps the FAT boot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sesion.h"

namespace tovarn::prueba {
namespace {

using namespace sesion;
using ::testing::HasSubstr;

// The top level lists no entry: its menu starts at 1 and grows by one per entry.
const std::string kCambios =
    "1\ndocs\n"              // create folder docs          (no entries -> 1)
    "1\n"                    // enter docs
    "5\nnota\nhola mundo\n"  //   create file nota          (no entries -> 5)
    "10\n"                   //   leave docs                (nota)
    "6\nr\nequis\n"          // create file r               (docs -> 6)
    "9\nr\ns\n"              // rename r to s               (docs r -> 9)
    "2\n1\nnuevo texto\n"    // open s and edit it
    "3\ntmp\n"               // create folder tmp
    "5\ntmp\n"               // delete folder tmp           (docs s tmp -> 5)
    "1\n7\nnota\n9\n"        // in docs, delete file nota, leave docs
    "11\n";                  // leave the top level: unmount

struct Disposicion {
  const char* nombre;
  std::string particiones;  // from the disk menu, up to the FAT-active disk menu
};

class SesionFat : public ::testing::TestWithParam<Disposicion> {};

TEST_P(SesionFat, LosCambiosQuedanEnAmbasParticionesConUnRegistroEnCadaBitacora) {
  Ejecucion r = ejecutar(kAbrirDisco + GetParam().particiones + "1\n" + kCambios + kSalir);
  ASSERT_EQ(r.estado, 0);
  Bytes img = r.imagen("dk");
  ASSERT_FALSE(ubicacion(img).ext3_activa);
  EXPECT_EQ(arbol_fat(img), (Arbol{{"docs/", kCarpeta}, {"s", "nuevo texto"}}));
  comprobar_espejo(img);
  comprobar_bitacoras(img, kRegistros);

  Boot b = boot(img);
  EXPECT_EQ(b.numero(Boot::contador_montajes), 1);
  EXPECT_EQ(b.texto(Boot::fecha_montaje), kFecha);
  EXPECT_EQ(superbloque(img).numero(Superbloque::numero_montajes), 0);
}

// Deleting a frees FAT record 1, which c then takes: FAT lists c before b.
TEST_P(SesionFat, UnArchivoCreadoEnBTrasReusarUnRegistroFatQuedaBajoBEnAmbas) {
  Ejecucion r = ejecutar(kAbrirDisco + GetParam().particiones +
                         "1\n1\na\n2\nb\n4\na\n2\nc\n2\n5\nf\nhola\n10\n11\n" + kSalir);
  ASSERT_EQ(r.estado, 0);
  Bytes img = r.imagen("dk");
  EXPECT_EQ(arbol_ext3(img), (Arbol{{"b/", kCarpeta}, {"b/f", "hola"}, {"c/", kCarpeta}}));
  comprobar_espejo(img);
}

INSTANTIATE_TEST_SUITE_P(Disposiciones, SesionFat,
                         ::testing::Values(Disposicion{"FatPrimero", particionar(2)},
                                           Disposicion{"TrasDesactivar", particionar(1) + "5\n"}),
                         [](const ::testing::TestParamInfo<Disposicion>& info) {
                           return info.param.nombre;
                         });

TEST(SesionFatProtegida, ElLoginSePideAlMontarYUnFalloNoMonta) {
  Ejecucion r = ejecutar(kAbrirDisco + particionar(2, kProteger) +
                         "1\nana\nmal\n2\n"                 // a failed login: no mount
                         "1\nana\nclave\n1\na\n2\nb\n11\n"  // mounted: two changes, no login
                         + kSalir);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(veces(r.salida, "Escriba nombre de usuario:\n"), 2);
  EXPECT_THAT(r.salida, HasSubstr("Password incorrecto\nProbar de nuevo?\n1. Si\n2. No\n"
                                  "Cerrando Sistema de archivos FAT...\n"));
  Bytes img = r.imagen("dk");
  EXPECT_EQ(arbol_ext3(img), (Arbol{{"a/", kCarpeta}, {"b/", kCarpeta}}));
  comprobar_espejo(img);
  EXPECT_EQ(boot(img).numero(Boot::contador_montajes), 1);
}

TEST(SesionFatFinDeEntrada, ElFinDeLaEntradaEnUnDialogoTerminaSinSelloDeCierre) {
  Ejecucion r = ejecutar(kAbrirDisco + particionar(2) + "1\n1\na\n8\n");
  EXPECT_EQ(r.estado, 0);
  EXPECT_THAT(r.salida, HasSubstr("Ingrese nombre del archivo a renombrar:\n\n::::"));
  Bytes img = r.imagen("dk");
  Boot b = boot(img);
  EXPECT_EQ(b.numero(Boot::contador_montajes), 1);
  EXPECT_EQ(b.texto(Boot::fecha_montaje), kFechaNula);
  EXPECT_EQ(arbol_fat(img), (Arbol{{"a/", kCarpeta}}));
  comprobar_espejo(img);
}

}  // namespace
}  // namespace tovarn::prueba
