// The boot record and system data displays, line by line.
#include "menus/mostrar.h"
#include "menus/ayudas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitacora/bitacora.h"
#include "menus/menu_disco.h"
#include "registros/ext3.h"
#include "support/bitacora_prueba.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;
using prueba::Orden;

// Closes each display; the empty lines the tests feed answer it.
constexpr const char* kPausa = "\nPresione cualquier tecla para continuar\n";

class Mostrar : public ::testing::Test {
 protected:
  // Runs before the test body, so the disk is already created under the fixed clock. The creation
  // date in the expected texts depends on that.
  void SetUp() override { ::setenv("SOURCE_DATE_EPOCH", prueba::kEpocaFija, 1); }
};

// Only the two log figures vary. With 1456 logs in all, the free ones are 1457 - siguiente_log:
// 1456 when the next is 1, 1455 when it is 2. One inode and one block are already in use on a new
// disk. The starts follow from the sizes: blocks at 196745 plus 1456 * 67 bytes gives 294297,
// where the journal begins.
std::string superbloque_fresco(int siguiente_log) {
  return "\n**********************\nDATOS ACTUALES DEL SISTEMA: \n**********************\n"
         "\nSuperbloque:\n"
         "Cantidad de inodos:1456\n"
         "Cantidad de bloques:1456\n"
         "Cantidad de logs:1456\n"
         "Tamaño de cada bloque (Bytes):67\n"
         "Firma del disco:51493\n"
         "Bloques libres:1455\n"
         "Inodos libres:1455\n"
         "Logs libres:" +
         std::to_string(1457 - siguiente_log) +
         "\n"
         "Fecha de creacion del sistema:05/03/13 14:07\n"
         "Ultima fecha de montaje:00/00/0000 00:00\n"
         "Ultima fecha desmontaje:00/00/0000 00:00\n"
         "Numero de montajes:0\n"
         "Inicio de bitacora:294297\n"
         "Inicio de inodos:3097\n"
         "Inicio de bloques:196745\n"
         "Bitmap, siguiente inodo libre:2\n"
         "Bitmap, siguiente bloque libre:2\n"
         "Siguiente log libre:" +
         std::to_string(siguiente_log) + "\n" + kPausa;
}

// password is the text the display should show, which is the mask and not the real password. The
// regions lie end to end, 1425 records in each: 345 + 1425 * 161 = 229770 for the blocks, and
// 229770 + 1425 * 72 = 332370 for the log. A change to a record size therefore moves every start
// after it.
std::string boot_fresco(const std::string& usuario, const std::string& password) {
  return "\n**********************\nDATOS ACTUALES DEL SISTEMA: \n**********************\n"
         "\nBoot:\n"
         "Raiz:dk\n"
         "Usuario:" +
         usuario + "\nPassword:" + password +
         "\n"
         "Tamaño en bytes del sistema:2097086\n"
         "Cantidad de tablas usadas:0\n"
         "Cantidad de bloques usados:0\n"
         "Cantidad de logs usados:0\n"
         "Siguiente tabla libre:1\n"
         "Siguiente bloque libre:1\n"
         "Siguiente log libre:1\n"
         "Cantidad de tablas libres:1425\n"
         "Cantidad de bloques libres:1425\n"
         "Cantidad de log libres:1425\n"
         "Fecha de creacion del sistema:05/03/13 14:07\n"
         "Fecha de ultimo montaje:00/00/0000 00:00\n"
         "Contador de montajes:0\n"
         "Inicio de tablas:345\n"
         "Inicio de bloques:229770\n"
         "Inicio de log:332370\n"
         "Tamaño de tabla en bytes:161\n"
         "Tamaño de bloque en bytes:72\n"
         "Tamaño de log en bytes:1238\n" +
         kPausa;
}

// Both partitions have the same size and differ in start, file system and active flag. The first
// ends at 132 + 2097086 = 2097218, before the second begins at 2097469.
TEST_F(Mostrar, ElMbrMuestraLaParticionActivaYLaRaid) {
  DiscoPrueba d;
  d.entrada("\n\n");
  mostrar_mbr(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(),
            "\n**********************\nINFORMACION MBR \n**********************\n"
            "\nPARTICION ACTIVA:\n"
            "Byte de inicio de particion:132\nSistema de archivos:EXT3\n"
            "Tipo de particion:Primaria\nActiva:1\nTamaño en Bytes:2097086\n"
            "\nPARTICION RAID:\n"
            "Byte de inicio de particion:2097469\nSistema de archivos:FAT\n"
            "Tipo de particion:Primaria\nActiva:0\nTamaño en Bytes:2097086\n" +
                std::string(kPausa));
}

// The swap changes which partition is active, not where either one lies: FAT stays at 2097469 and
// EXT3 at 132. Each search starts at the section title, so the right values under the wrong title
// would not pass.
TEST_F(Mostrar, TrasIntercambiarElMbrMuestraLaFatComoActiva) {
  DiscoPrueba d;
  editar_arranque(d.ctx(), d.disco());
  d.entrada("\n\n");
  mostrar_mbr(d.ctx(), d.disco());
  std::string s = d.salida();
  EXPECT_NE(s.find("ACTIVA:\nByte de inicio de particion:2097469\nSistema de archivos:FAT\n"),
            std::string::npos);
  EXPECT_NE(s.find("RAID:\nByte de inicio de particion:132\nSistema de archivos:EXT3\n"),
            std::string::npos);
}

// Adding one journal record must move the next log from 1 to 2 and the free logs from 1456 to
// 1455. The rest of the text stays equal, inode and block counts included, because this call only
// records an action and creates no folder.
TEST_F(Mostrar, LosDatosExt3CuentanLosLogsConLaBitacora) {
  DiscoPrueba d;
  d.entrada("\n\n");
  mostrar_datos_sistema(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), superbloque_fresco(1));

  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: a");
  d.entrada("\n\n");
  mostrar_datos_sistema(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), superbloque_fresco(2));
}

// The mask has a fixed width: "secreta" with seven letters and "x" with one both show eight
// asterisks, so the display does not give away the length. Without protection both fields stay
// empty, with no mask that would suggest a password.
TEST_F(Mostrar, LosDatosFatMuestranElBootSinLaContrasena) {
  struct Caso {
    std::string proteccion;
    std::string usuario;
    std::string mascara;
  } casos[] = {
      {"2\n", "", ""},
      {"1\nana\nsecreta\n", "ana", "********"},
      {"1\nana\nx\n", "ana", "********"},
  };
  for (const Caso& c : casos) {
    // Protection is chosen when the disk is created, so each case needs a disk of its own.
    DiscoPrueba d(Orden::kFatExt3, 4, c.proteccion);
    d.entrada("\n\n");
    mostrar_datos_sistema(d.ctx(), d.disco());
    EXPECT_EQ(d.salida(), boot_fresco(c.usuario, c.mascara)) << c.proteccion;
  }
}

// The user and password were given while FAT was the mirror. After the swap the display has to
// read that partition's Boot record, with its own user and the password still masked.
TEST_F(Mostrar, TrasIntercambiarLosDatosSonLosDelBootFat) {
  DiscoPrueba d(Orden::kExt3Fat, 4, "1\nana\nsecreta\n");
  editar_arranque(d.ctx(), d.disco());
  d.entrada("\n\n");
  mostrar_datos_sistema(d.ctx(), d.disco());
  std::string s = d.salida();
  EXPECT_NE(s.find("\nBoot:\nRaiz:dk\nUsuario:ana\nPassword:********\n"), std::string::npos);
  // Also checks that only the pause follows the last Boot line, so no superblock is shown after
  // it.
  EXPECT_TRUE(s.ends_with("Tamaño de log en bytes:1238\n" + std::string(kPausa)));
  EXPECT_EQ(s.find("secreta"), std::string::npos);
}

TEST_F(Mostrar, UnaBitacoraDanadaDetieneLosDatosAntesDeMostrarlos) {
  DiscoPrueba d;
  Superbloque sb = prueba::registro_en<Superbloque>(d.bytes(), d.inicio_activa());
  // On a sound disk of this size the journal starts at 294297, as in superbloque_fresco; 5
  // contradicts the layout that the partition's size gives.
  sb.poner(Superbloque::inicio_bitacora, 5);
  // Puts the altered copy back on the disk image; without this write the display would still read
  // the sound record.
  Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir_registro(d.inicio_activa(), sb);
  d.entrada("\n\n");
  EXPECT_THROW(mostrar_datos_sistema(d.ctx(), d.disco()), DiscoDanado);
  // The log figures come from the journal, so it has to be checked before the section is printed.
  // Otherwise the user would see part of the data and then the error.
  EXPECT_EQ(d.salida().find("Superbloque"), std::string::npos);
}

}  // namespace
}  // namespace tovarn
