// The EXT3 navigator: its screens' choices, and the FAT mirror's place it carries down.
#include <gtest/gtest.h>

#include <string>

#include "espejo/espejo.h"
#include "menus/cambios.h"
#include "menus/ext3_navegador.h"
#include "support/arbol_particiones.h"
#include "support/disco_prueba.h"
#include "support/ext3_acciones.h"

namespace tovarn::prueba {
namespace {

class NavegadorExt3 : public ::testing::Test {
 protected:
  // Runs the navigator on the root with the scripted choices; returns what it printed.
  std::string navegar(const std::string& entrada) {
    d.entrada(entrada);
    EXT3navegador(d.ctx(), "dk://", 1, 1, -1, "", d.disco());
    return d.salida();
  }
  Bytes espejo() { return Bytes(d.bytes().begin() + d.inicio_raid(), d.bytes().end()); }

  DiscoPrueba d{Orden::kExt3Fat};
};

// Deleting a frees FAT record 1, which c then takes: FAT lists c before b while EXT3
// lists b before c. The file made inside b must still land under b on both sides.
TEST_F(NavegadorExt3, UnRegistroFatReusadoNoDesviaLaCopiaDeLosCambios) {
  navegar(
      "3\na\n"        // create a     (root lines: . .. -> menu from 3)
      "4\nb\n"        // create b     (. .. a)
      "6\na\n"        // delete a     (. .. a b -> delete folder is 6)
      "4\nc\n"        // create c     (. .. b)
      "3\n"           // enter b      (. .. b c)
      "7\nf\nhola\n"  // create file f inside b
      "14\n15\n");    // leave b (. .. f), leave the root
  Arbol esperado{{"b/", kCarpeta}, {"b/f", "hola"}, {"c/", kCarpeta}};
  EXPECT_EQ(arbol_ext3(d.bytes()), esperado);
  EXPECT_EQ(arbol_fat(d.bytes()), esperado);
}

TEST_F(NavegadorExt3, UnaEntradaSinParEnElEspejoAlertaYSusCambiosNoSeCopian) {
  ext3_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, 1, "solo");
  Bytes espejo_antes = espejo();
  std::string salida = navegar("3\n3\nx\n14\n14\n");
  EXPECT_NE(salida.find("¡Alerta RAID!\nLa entrada no existe en la particion espejo\n"
                        "\nSistema de archivos EXT3\ndk://solo/\n"),
            std::string::npos);
  EXPECT_EQ(arbol_ext3(d.bytes()), (Arbol{{"solo/", kCarpeta}, {"solo/x/", kCarpeta}}));
  EXPECT_EQ(espejo(), espejo_antes);
  EXPECT_EQ(registros(bitacora_ext3(d.bytes())),
            (std::vector<Registro>{{"Crear carpeta", 1, "dk://solo/", "Carpeta creada: x"}}));
  // The mirror's login still ran.
  EXPECT_NE(salida.find("Inicio de sistema de archivos FAT..."), std::string::npos);
}

TEST_F(NavegadorExt3, LasLineasPuntoYPuntoPuntoNoSeEntran) {
  std::string salida = navegar("1\n2\n13\n");
  std::string alerta = "¡Alerta RAID!\nDireccion no compatible con sistema FAT\n";
  std::size_t primera = salida.find(alerta);
  ASSERT_NE(primera, std::string::npos);
  EXPECT_NE(salida.find(alerta, primera + 1), std::string::npos);
}

TEST_F(NavegadorExt3, UnaOpcionFueraDelMenuSePideOtraVez) {
  std::string salida = navegar("0\n-1\n14\n13\n");
  std::string aviso = "Seleccione una opcion valida\n";
  int veces = 0;
  for (std::size_t p = salida.find(aviso); p != std::string::npos; p = salida.find(aviso, p + 1)) {
    ++veces;
  }
  EXPECT_EQ(veces, 3);
  // The view is shown once: the retries do not show it again.
  EXPECT_EQ(salida.find("Opciones:", salida.find("Opciones:") + 1), std::string::npos);
}

TEST_F(NavegadorExt3, UnBloqueMasAllaDeLaCantidadMuestraElBloque1) {
  std::string salida = navegar("12\n0\n99999\n13\n");
  EXPECT_NE(salida.find("Ingrese id del bloque:\nIngrese un numero valido\nAnalizando...\n"),
            std::string::npos);
  EXPECT_NE(salida.find("bloque.id=99999\nbloque.estado=1\nbloque.data='. 1/#.. 1/#'\n"),
            std::string::npos);
}

TEST_F(NavegadorExt3, MirarSellaElAccesoSoloEnLaParticionActiva) {
  Bytes espejo_antes = espejo();
  EXPECT_EQ(inodo_ext3(d.bytes(), 1).texto(Inodo::i_time_last_access), kFechaNula);
  navegar("13\n");
  EXPECT_NE(inodo_ext3(d.bytes(), 1).texto(Inodo::i_time_last_access), kFechaNula);
  EXPECT_EQ(espejo(), espejo_antes);
}

TEST_F(NavegadorExt3, UnArchivoSeMuestraYSeEditaEnAmbasParticiones) {
  d.entrada("f\nhola\n");
  EXT3crear_data(d.ctx(), "file", 1, 1, "", "dk://", d.disco());
  d.entrada("a\n");
  EXT3crear_data(d.ctx(), "dir", 1, 1, "", "dk://", d.disco());
  d.salida();
  // Lines . .. f a: the menu starts at 5. Enter a and leave it, open f and leave it,
  // open f and edit it, leave the root.
  std::string salida = navegar("4\n13\n3\n2\n3\n1\nnuevo\n15\n");
  EXPECT_NE(salida.find("\nSistema de archivos EXT3\ndk://a/\nOpciones:\n"), std::string::npos);
  EXPECT_NE(salida.find("\nSistema de archivos EXT3\ndk://f\nContenido:\n----------\n\nhola\n\n"
                        "----------\n\nArchivos\n1. Editar \n\nMas\n2. Regresar \nRegresando...\n"
                        "\nSistema de archivos EXT3\ndk://\nOpciones:\n"),
            std::string::npos);
  // After the edit the folder is shown at once, without "Regresando...".
  EXPECT_NE(salida.find("Archivo editado correctamente\n\nSistema de archivos EXT3\ndk://\n"),
            std::string::npos);
  Arbol esperado{{"a/", kCarpeta}, {"f", "nuevo"}};
  EXPECT_EQ(arbol_ext3(d.bytes()), esperado);
  EXPECT_EQ(arbol_fat(d.bytes()), esperado);
  EXPECT_EQ(registros(bitacora_fat(d.bytes())).back(),
            (Registro{"COPIA:Editar archivo", 0, "dk://f", "nuevo texto: nuevo"}));
}

}  // namespace
}  // namespace tovarn::prueba
