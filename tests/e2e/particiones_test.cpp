// Partitions, the boot record display and the system data display, through the program.
#include <gtest/gtest.h>

#include <string>

#include "disco/mbr.h"
#include "registros/ext3.h"
#include "registros/fat.h"
#include "registros/disco.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

// Creates disk dk of 4 MB and opens its disk menu; `menu` is what is typed there, after
// which the disk is left, the list left and the program ended.
std::string en_el_disco(const std::string& menu) {
  return "1\ndk\n4\n2\n1\n" + menu + "9\n2\n3\n";
}

constexpr const char* kCreacion =
    "\n**********************\nCREANDO PARTICION\nDISCO: dk \n**********************\n\n"
    "Opciones: \n1. EXT3 - FAT \n2. FAT - EXT3 \n3. Regresar \n"
    "......\nCreando particion EXT3...\nParticion ext3 creada exitosamente!\n"
    "......\nCreando particion FAT...\n"
    "Desea proteger el sistema con contraseña?\n1. Si\n2. No\n"
    "Particion FAT creada exitosamente!\n"
    "......\nConfigurando gestor de arranque...\nmbr creado exitosamente!\n"
    "\nParticiones creadas\n";

// The mirror's half of the boot record display.
constexpr const char* kMbrRaid =
    "\nPARTICION RAID:\nByte de inicio de particion:2097469\nSistema de archivos:FAT\n";

bool contiene(const std::string& s, const std::string& parte) {
  return s.find(parte) != std::string::npos;
}

TEST(ParticionesEnElPrograma, CrearMostrarYReformatearUnDisco) {
  // 2: create (EXT3 - FAT, no protection); 7 and 8: the displays with their pauses;
  // 3: re-format (yes, no protection).
  Ejecucion r = ejecutar(en_el_disco("2\n1\n2\n7\n\n8\n\n3\n1\n2\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_TRUE(contiene(r.salida, kCreacion)) << r.salida;
  EXPECT_TRUE(contiene(r.salida, "particiones: 2\n\n"));
  EXPECT_TRUE(contiene(r.salida, kMbrRaid));
  EXPECT_TRUE(contiene(r.salida, "\nSuperbloque:\nCantidad de inodos:1456\n"));
  EXPECT_TRUE(contiene(r.salida, "Siguiente log libre:1\n\nPresione cualquier tecla"));
  EXPECT_TRUE(contiene(r.salida, "\nParticiones formateadas\n"));

  std::vector<unsigned char> img = r.imagen("dk");
  ASSERT_EQ(img.size(), 4u << 20);
  Mbr mbr = registro_en<Mbr>(img, kOffsetMbr);
  EXPECT_EQ(mbr.texto(Mbr::inicio_activa), "132");
  EXPECT_EQ(mbr.texto(Mbr::inicio_raid), "2097469");
  EXPECT_EQ(mbr.texto(Mbr::sistema_archivos), "EXT3");
  EXPECT_EQ(mbr.texto(Mbr::tamano_particion), "2097086");
  EXPECT_EQ(registro_en<Disco>(img, 0).texto(Disco::particiones), "2");
  EXPECT_EQ(registro_en<Superbloque>(img, 132).texto(Superbloque::cantidad_inodos), "1456");
  EXPECT_EQ(registro_en<Boot>(img, 2097469).texto(Boot::raiz), "dk");
}

TEST(ParticionesEnElPrograma, ReformatearTrasIntercambiarPoneLaFatPrimero) {
  // 5: swap the roles; 3: re-format; 7: the boot record display.
  Ejecucion r = ejecutar(en_el_disco("2\n1\n2\n5\n3\n1\n2\n7\n\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_TRUE(contiene(r.salida, "Formateando particion FAT...\n"));
  EXPECT_TRUE(contiene(r.salida, "Byte de inicio de particion:132\nSistema de archivos:FAT\n"));
  std::vector<unsigned char> img = r.imagen("dk");
  Mbr mbr = registro_en<Mbr>(img, kOffsetMbr);
  EXPECT_EQ(mbr.texto(Mbr::inicio_activa), "132");
  EXPECT_EQ(mbr.texto(Mbr::inicio_raid), "2097164");
  EXPECT_EQ(mbr.texto(Mbr::sistema_archivos), "FAT");
  EXPECT_EQ(registro_en<Boot>(img, 132).texto(Boot::tamano_log), "1238");
  EXPECT_EQ(registro_en<Superbloque>(img, 2097164).texto(Superbloque::firma_disco), "51493");
  EXPECT_EQ(registro_en<Disco>(img, 0).texto(Disco::particiones), "2");
}

TEST(ParticionesEnElPrograma, LaContrasenaNuncaSeMuestra) {
  // Protected FAT mirror; after the swap it is active: 8 shows its boot, 6 logs in and
  // writes both FAT reports.
  Ejecucion r =
      ejecutar(en_el_disco("2\n1\n1\nana\nclave123\n5\n8\n\n6\nana\nclave123\n1\n\n2\n\n3\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_TRUE(contiene(r.salida, "Usuario:ana\nPassword:********\n"));
  EXPECT_TRUE(contiene(r.salida, "Autentificado correctamente\n"));
  EXPECT_FALSE(contiene(r.salida, "clave123"));
  EXPECT_FALSE(contiene(r.salida, "Password:clave"));
  ASSERT_EQ(r.reportes().size(), 2u);
  for (const std::string& nombre : r.reportes()) {
    EXPECT_FALSE(contiene(r.leer_archivo("reporte/" + nombre), "clave123")) << nombre;
  }
}

}  // namespace
}  // namespace tovarn::prueba
