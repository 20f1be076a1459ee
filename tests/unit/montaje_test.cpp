// Mounting: the stamps on the active partition's first record, the FAT login, and the
// ends of a mount that write no closing stamp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "disco/mbr.h"
#include "menus/montaje.h"
#include "imagen/errores.h"
#include "support/arbol_particiones.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

// The moment set in SetUp, as day/month/year and hour:minute: 1362492420 seconds after the epoch
// is 5 March 2013, 14:07 UTC.
constexpr const char* kFecha = "05/03/13 14:07";

class Montaje : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SOURCE_DATE_EPOCH", "1362492420", 1); }
  // The variable belongs to the whole process, so it is removed lest later tests inherit the fixed
  // clock.
  void TearDown() override { ::unsetenv("SOURCE_DATE_EPOCH"); }

  // Runs one whole mount, from entry to the choice that leaves, and returns its output. Tests that
  // expect an exception call montar_particion themselves, since the output would not be returned
  // from here.
  std::string montar(DiscoPrueba& d, const std::string& entrada) {
    d.entrada(entrada);
    montar_particion(d.ctx(), d.disco());
    return d.salida();
  }
};

// The entries "." and ".." take numbers 1 and 2, so the shared options start at 3 and the way out
// is 13. Both mounts happen at the same fixed minute, so the count is what tells them apart, not
// the dates.
TEST_F(Montaje, DosMontajesExt3CuentanDosYFechanMontajeYDesmontaje) {
  DiscoPrueba d(Orden::kExt3Fat);
  EXPECT_EQ(montar(d, "13\n"),
            "\nSistema de archivos EXT3\ndk://\nOpciones:\n1. .\n2. ..\n"
            "\nDirectorios\n3. Crear directorio\n4. Eliminar directorio\n"
            "5. Listar directorio recursivo\n6. Buscar directorio\n"
            "\nArchivos\n7. Crear y guardar archivo\n8. Eliminar archivo\n9. Renombrar archivo\n"
            "10. Buscar archivo\n\nFunciones especiales\n"
            "11. Rutas inodos y bloques de archivos y carpetas\n12. Mostrar bloque segun id\n"
            "\nMas\n13. Regresar \n");
  montar(d, "13\n");
  Superbloque sb = superbloque(d.bytes());
  EXPECT_EQ(sb.numero(Superbloque::numero_montajes), 2);
  EXPECT_EQ(sb.texto(Superbloque::fecha_montaje), kFecha);
  EXPECT_EQ(sb.texto(Superbloque::fecha_desmontaje), kFecha);
  // The FAT mirror is not mounted.
  EXPECT_EQ(boot(d.bytes()).numero(Boot::contador_montajes), 0);
}

// The FAT root lists no "." or "..", so its options start at 1 and end at 9. In the Boot record
// fecha_montaje is the closing stamp: the count goes up on entry, but this date is written on
// leaving, as the end-of-input test below shows.
TEST_F(Montaje, UnMontajeFatCuentaAlEntrarYFechaAlSalir) {
  DiscoPrueba d(Orden::kFatExt3);
  EXPECT_EQ(montar(d, "9\n"),
            "\nInicio de sistema de archivos FAT...\nIniciando...\n"
            "\nSistema de archivos FAT\ndk://\nOpciones:\n"
            "\nDirectorios\n1. Crear directorio\n2. Eliminar directorio\n"
            "3. Listar directorio recursivo\n4. Buscar directorio\n"
            "\nArchivos\n5. Crear y guardar archivo\n6. Eliminar archivo\n7. Renombrar archivo\n"
            "8. Buscar archivo\n\nMas\n9. Regresar \n");
  Boot b = boot(d.bytes());
  EXPECT_EQ(b.numero(Boot::contador_montajes), 1);
  EXPECT_EQ(b.texto(Boot::fecha_montaje), kFecha);
  EXPECT_EQ(superbloque(d.bytes()).numero(Superbloque::numero_montajes), 0);
  EXPECT_EQ(d.ctx().g.login, 0);
}

// The new folder is listed as an entry of its own and pushes the options down by one, so leaving
// is 10 and no longer 9. Equal trees show that the change landed at the same place in the mirror.
TEST_F(Montaje, ElNavegadorFatRecibeLaRaizDelEspejoExt3) {
  DiscoPrueba d(Orden::kFatExt3);
  montar(d, "1\ndocs\n10\n");
  EXPECT_EQ(arbol_ext3(d.bytes()), (Arbol{{"docs/", kCarpeta}}));
  EXPECT_EQ(arbol_fat(d.bytes()), arbol_ext3(d.bytes()));
}

TEST_F(Montaje, UnLoginFallidoNoMontaNiEscribe) {
  DiscoPrueba d(Orden::kFatExt3, 4, "1\nana\nclave\n");
  // A copy, not a reference, so that it keeps the image as it was before the attempt.
  Bytes antes = d.bytes();
  std::string salida = montar(d, "ana\nmal\n2\n");
  EXPECT_NE(salida.find("Password incorrecto\n"), std::string::npos);
  EXPECT_NE(salida.find("Cerrando Sistema de archivos FAT...\n"), std::string::npos);
  // Looks for the navigator's title. The closing line does not match, because there FAT is
  // followed by dots and not by the line end.
  EXPECT_EQ(salida.find("Sistema de archivos FAT\n"), std::string::npos);
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_EQ(d.ctx().g.login, 0);
}

// The password belongs to the FAT mirror, so an EXT3 mount asks for it at the first change and not
// on entry: choice and folder name come first, then user and password. Each folder shifts the
// options by one: creating is 3 and leaving 14 in the first mount, 4 and 15 in the second.
TEST_F(Montaje, ElLoginDelEspejoDeUnMontajeExt3SeOlvidaAlDesmontar) {
  DiscoPrueba d(Orden::kExt3Fat, 4, "1\nana\nclave\n");
  montar(d, "3\na\nana\nclave\n14\n");
  EXPECT_EQ(d.ctx().g.login, 0);
  // The next mount asks again at its first change.
  std::string salida = montar(d, "4\nb\nana\nclave\n15\n");
  EXPECT_NE(salida.find("Autentificado correctamente\n"), std::string::npos);
  EXPECT_EQ(arbol_fat(d.bytes()), (Arbol{{"a/", kCarpeta}, {"b/", kCarpeta}}));
}

TEST_F(Montaje, UnArranqueSinSistemaNoHaceNada) {
  DiscoPrueba d(Orden::kExt3Fat);
  Mbr mbr = registro_en<Mbr>(d.bytes(), kOffsetMbr);
  mbr.poner(Mbr::sistema_archivos, "");
  // mbr is a copy of the record, so its bytes must go back into the image for the mount to see the
  // empty file system name.
  std::copy(mbr.bytes.begin(), mbr.bytes.end(), d.bytes().begin() + kOffsetMbr);
  Bytes antes = d.bytes();
  EXPECT_EQ(montar(d, "13\n"), "");
  EXPECT_EQ(d.bytes(), antes);
}

// With no input at all, the mount has already counted itself when the first read throws. The
// closing stamp is fecha_desmontaje for EXT3 and fecha_montaje for FAT, and neither may carry the
// current date. The login must be cleared even though the mount ends by an exception.
TEST_F(Montaje, ElFinDeLaEntradaNoEscribeElSelloDeCierre) {
  for (Orden orden : {Orden::kExt3Fat, Orden::kFatExt3}) {
    DiscoPrueba d(orden);
    d.entrada("");
    EXPECT_THROW(montar_particion(d.ctx(), d.disco()), FinDeEntrada);
    if (orden == Orden::kExt3Fat) {
      Superbloque sb = superbloque(d.bytes());
      EXPECT_EQ(sb.numero(Superbloque::numero_montajes), 1);
      EXPECT_NE(sb.texto(Superbloque::fecha_desmontaje), kFecha);
    } else {
      Boot b = boot(d.bytes());
      EXPECT_EQ(b.numero(Boot::contador_montajes), 1);
      EXPECT_NE(b.texto(Boot::fecha_montaje), kFecha);
    }
    EXPECT_EQ(d.ctx().g.login, 0);
  }
}

TEST_F(Montaje, UnaParticionDanadaSeInformaSinEscribir) {
  for (Orden orden : {Orden::kExt3Fat, Orden::kFatExt3}) {
    DiscoPrueba d(orden);
    // The mirror's first record names regions that its size does not give.
    long long espejo = d.inicio_raid();
    // A reference, unlike the copy taken below: the damage has to land in the image itself, and
    // the copy has to include it.
    Bytes& img = d.bytes();
    if (orden == Orden::kExt3Fat) {
      img[static_cast<std::size_t>(espejo + Boot::inicio_log.offset)] = '9';
    } else {
      img[static_cast<std::size_t>(espejo + Superbloque::inicio_inodos.offset)] = '9';
    }
    Bytes antes = img;
    // The last number in each input would leave the menu, but it is not reached, as the mount
    // throws first.
    d.entrada(orden == Orden::kExt3Fat ? "3\na\n13\n" : "9\n");
    EXPECT_THROW(montar_particion(d.ctx(), d.disco()), DiscoDanado);
    // The whole image cannot be compared for EXT3, because the mount count is written on entry,
    // before the mirror is read. Tree and journal are checked instead. A FAT mount finds the
    // damage before it writes even its count, so there every byte must match.
    if (orden == Orden::kExt3Fat) {
      // An EXT3 mount first reads the FAT mirror at its first change, which stops before
      // writing anything.
      EXPECT_TRUE(arbol_ext3(d.bytes()).empty());
      EXPECT_TRUE(bitacora_ext3(d.bytes()).empty());
    } else {
      EXPECT_EQ(d.bytes(), antes);
    }
    EXPECT_EQ(d.ctx().g.login, 0);
  }
}

}  // namespace
}  // namespace tovarn::prueba
