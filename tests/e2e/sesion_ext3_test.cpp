// Whole sessions on a disk whose active partition is EXT3: every change is copied to the
// FAT mirror and journaled on both, and the mount stamps the EXT3 superblock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "sesion.h"

namespace tovarn::prueba {
namespace {

using namespace sesion;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The root lists . and .. : its menu starts at 3 and grows by one per entry.
const std::string kCambios =
    "1\n"                    // mount
    "3\ndocs\n"              // create folder docs          (. .. -> 3)
    "3\n"                    // enter docs
    "7\nnota\nhola mundo\n"  //   create file nota          (. .. -> 7)
    "14\n"                   //   leave docs                (. .. nota)
    "8\nr\nequis\n"          // create file r               (. .. docs -> 8)
    "11\nr\ns\n"             // rename r to s               (. .. docs r -> 11)
    "4\n1\nnuevo texto\n"    // open s and edit it
    "5\ntmp\n"               // create folder tmp
    "7\ntmp\n"               // delete folder tmp           (. .. docs s tmp -> 7)
    "3\n9\nnota\n13\n"       // in docs, delete file nota, leave docs
    "15\n";                  // leave the root: unmount

TEST(SesionExt3, LosCambiosQuedanEnAmbasParticionesConUnRegistroEnCadaBitacora) {
  Ejecucion r = ejecutar(kAbrirDisco + particionar(1) + kCambios + kSalir);
  ASSERT_EQ(r.estado, 0);
  Bytes img = r.imagen("dk");
  EXPECT_EQ(arbol_ext3(img), (Arbol{{"docs/", kCarpeta}, {"s", "nuevo texto"}}));
  comprobar_espejo(img);
  comprobar_bitacoras(img, kRegistros);

  Superbloque sb = superbloque(img);
  EXPECT_EQ(sb.numero(Superbloque::numero_montajes), 1);
  EXPECT_EQ(sb.texto(Superbloque::fecha_montaje), kFecha);
  EXPECT_EQ(sb.texto(Superbloque::fecha_desmontaje), kFecha);
  EXPECT_EQ(boot(img).numero(Boot::contador_montajes), 0);
  EXPECT_EQ(boot(img).texto(Boot::fecha_montaje), kFechaNula);
}

TEST(SesionExt3, ElLoginDelEspejoProtegidoSePideUnaVezPorMontaje) {
  Ejecucion r = ejecutar(kAbrirDisco + particionar(1, kProteger) +
                         "1\n3\na\nana\nmal\n2\nana\nclave\n4\nb\n15\n"  // two changes
                         "1\n5\nc\nana\nclave\n16\n"                     // a second mount
                         + kSalir);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(veces(r.salida, "Escriba nombre de usuario:\n"), 3);
  EXPECT_EQ(veces(r.salida, "Autentificado correctamente\n"), 2);
  EXPECT_EQ(veces(r.salida, "Password incorrecto\n"), 1);
  Bytes img = r.imagen("dk");
  EXPECT_EQ(arbol_fat(img), (Arbol{{"a/", kCarpeta}, {"b/", kCarpeta}, {"c/", kCarpeta}}));
  comprobar_espejo(img);
  EXPECT_EQ(superbloque(img).numero(Superbloque::numero_montajes), 2);
  EXPECT_EQ(boot(img).numero(Boot::contador_montajes), 0);
}

// Deleting a frees FAT record 1, which c then takes: the mirror lists c before b.
TEST(SesionExt3, UnArchivoCreadoEnBTrasReusarUnRegistroFatQuedaBajoBEnAmbas) {
  Ejecucion r = ejecutar(kAbrirDisco + particionar(1) +
                         "1\n3\na\n4\nb\n6\na\n4\nc\n3\n7\nf\nhola\n14\n15\n" + kSalir);
  ASSERT_EQ(r.estado, 0);
  Bytes img = r.imagen("dk");
  EXPECT_EQ(arbol_fat(img), (Arbol{{"b/", kCarpeta}, {"b/f", "hola"}, {"c/", kCarpeta}}));
  comprobar_espejo(img);
}

TEST(SesionExt3, ElFinDeLaEntradaEnUnDialogoTerminaSinSelloDeCierre) {
  Ejecucion r = ejecutar(kAbrirDisco + particionar(1) + "1\n3\na\n8\nnota\n");
  EXPECT_EQ(r.estado, 0);
  EXPECT_THAT(r.salida, EndsWith("Ingrese contenido:\n\n::::::::::::::::::::::::::::::::: \n\n\n"
                                 "Tovarn 51493 OS \n\nApagando el sistema... \n\n\n"
                                 "::::::::::::::::::::::::::::::::: \n"));
  EXPECT_THAT(r.salida, Not(HasSubstr("saliendo.. ")));
  Bytes img = r.imagen("dk");
  Superbloque sb = superbloque(img);
  EXPECT_EQ(sb.numero(Superbloque::numero_montajes), 1);
  EXPECT_EQ(sb.texto(Superbloque::fecha_desmontaje), kFechaNula);
  EXPECT_EQ(arbol_ext3(img), (Arbol{{"a/", kCarpeta}}));
  comprobar_espejo(img);
}

TEST(SesionExt3, UnaParticionDanadaSeInformaYElMenuDelDiscoVuelve) {
  Ejecucion r = ejecutar(kAbrirDisco + particionar(1) + kSalir);
  ASSERT_EQ(r.estado, 0);
  Bytes img = r.imagen("dk");
  // The active superblock names an inode table that its size does not give.
  img[static_cast<std::size_t>(ubicacion(img).inicio_activa + Superbloque::inicio_inodos.offset)] =
      '9';
  {
    std::ofstream f(r.directorio / "sistema" / "dk", std::ios::binary);
    f.write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
  }
  OpcionesEjecucion o;
  o.directorio = r.directorio;
  Ejecucion otra = ejecutar("2\n1\n1\n" + kSalir, o);
  EXPECT_EQ(otra.estado, 0);
  EXPECT_THAT(otra.salida, HasSubstr("Error: el disco esta dañado ("));
  EXPECT_THAT(otra.salida.substr(otra.salida.find("Error: el disco esta dañado")),
              HasSubstr(")\n\n**********************\nDISCO: dk \n"));
  EXPECT_EQ(otra.imagen("dk"), img);
}

// 999 nested folders reach FAT depth 999, the deepest a `nivel` holds, and a 1000th is
// refused; the path grows past what a journal record keeps, which keeps its first 642
// bytes.
TEST(SesionExt3, LaProfundidadMaximaSeAlcanzaYSeRechazaMasAlla) {
  std::string entrada = kAbrirDisco + particionar(1) + "1\n";
  const int kNiveles = 999;
  for (int i = 0; i < kNiveles; ++i) entrada += "3\nd\n3\n";  // create d, enter it
  entrada += "3\nd\n";                                        // at depth 1000: refused
  entrada += "13\n";                                          // leave the deepest (. ..)
  for (int i = 0; i < kNiveles; ++i) entrada += "14\n";       // leave the others (. .. d)
  entrada += kSalir;
  OpcionesEjecucion o;
  o.limite = std::chrono::milliseconds(300000);
  Ejecucion r = ejecutar(entrada, o);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(veces(r.salida, "Error: profundidad maxima alcanzada\n"), 1);
  Bytes img = r.imagen("dk");
  comprobar_espejo(img);
  std::vector<Log> logs = bitacora_fat(img);
  ASSERT_EQ(logs.size(), static_cast<std::size_t>(kNiveles));
  std::string ruta = "dk://";
  for (int i = 0; i < kNiveles - 1; ++i) ruta += "d/";
  EXPECT_EQ(logs.back().texto(Log::path), ruta.substr(0, 642));
}

}  // namespace
}  // namespace tovarn::prueba
