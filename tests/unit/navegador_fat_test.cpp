// The FAT navigator, its listing and search, and the EXT3 mirror's inode it carries down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "espejo/espejo.h"
#include "imagen/errores.h"
#include "menus/apertura.h"
#include "menus/cambios.h"
#include "menus/fat_navegador.h"
#include "registros/fat.h"
#include "registros/fat_layout.h"
#include "support/arbol_particiones.h"
#include "support/disco_prueba.h"
#include "support/ext3_acciones.h"
#include "support/fat_pasos_prueba.h"

namespace tovarn::prueba {
namespace {

class NavegadorFat : public ::testing::Test {
 protected:
  std::string navegar(const std::string& entrada) {
    d.entrada(entrada);
    FATnavegador(d.ctx(), "dk://", 1, -1, "", 1, d.disco());
    return d.salida();
  }
  void crear(long long nivel, const std::string& padre, long long inodo_espejo,
             std::string_view tipo, const std::string& entrada) {
    d.entrada(entrada);
    FATcrear_data(d.ctx(), tipo, nivel, padre, inodo_espejo, "dk://", d.disco());
    d.salida();
  }
  Bytes espejo() { return Bytes(d.bytes().begin() + d.inicio_raid(), d.bytes().end()); }

  DiscoPrueba d{Orden::kFatExt3};
};

// Deleting a frees FAT record 1, which c then takes: FAT lists c before b while EXT3
// lists b before c. The file made inside b must still land under b on both sides.
TEST_F(NavegadorFat, UnRegistroFatReusadoNoDesviaLaCopiaDeLosCambios) {
  std::string salida = navegar(
      "1\na\n"        // create a     (no entries: menu from 1)
      "2\nb\n"        // create b     (a)
      "4\na\n"        // delete a     (a b: delete folder is 4)
      "2\nc\n"        // create c     (b)
      "2\n"           // enter b      (c b: b is listed second)
      "5\nf\nhola\n"  // create file f inside b
      "10\n11\n");    // leave b (f), leave the top level
  EXPECT_NE(salida.find("Opciones:\n1. c\n2. b\n"), std::string::npos);
  Arbol esperado{{"b/", kCarpeta}, {"b/f", "hola"}, {"c/", kCarpeta}};
  EXPECT_EQ(arbol_fat(d.bytes()), esperado);
  EXPECT_EQ(arbol_ext3(d.bytes()), esperado);
}

TEST_F(NavegadorFat, UnaEntradaSinParEnElEspejoAlertaYSusCambiosNoSeCopian) {
  fat_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, "solo", 1, "");
  Bytes espejo_antes = espejo();
  std::string salida = navegar("1\n1\nx\n10\n10\n");
  EXPECT_NE(salida.find("¡Alerta RAID!\nLa entrada no existe en la particion espejo\n"
                        "\nSistema de archivos FAT\ndk://solo/\n"),
            std::string::npos);
  EXPECT_EQ(arbol_fat(d.bytes()), (Arbol{{"solo/", kCarpeta}, {"solo/x/", kCarpeta}}));
  EXPECT_EQ(espejo(), espejo_antes);
  EXPECT_TRUE(bitacora_ext3(d.bytes()).empty());
}

// The mirror's entry of the same name is the pair only when it is of the same kind.
TEST_F(NavegadorFat, SoloUnaEntradaDelMismoNombreYTipoEsElParEnElEspejo) {
  struct Caso {
    const char* nombre;
    void (*en_espejo)(DiscoPrueba&);
    bool alerta;
  };
  const Caso casos[] = {
      {"CarpetaEnAmbas",
       [](DiscoPrueba& d) { ext3_crear_carpeta(d.ctx(), d.disco(), Lado::kEspejo, 1, "a"); },
       false},
      {"ArchivoEnElEspejo",
       [](DiscoPrueba& d) { ext3_crear_archivo(d.ctx(), d.disco(), Lado::kEspejo, 1, "a", "x"); },
       true},
      {"OtroNombreEnElEspejo",
       [](DiscoPrueba& d) { ext3_crear_carpeta(d.ctx(), d.disco(), Lado::kEspejo, 1, "b"); }, true},
  };
  for (const Caso& c : casos) {
    DiscoPrueba disco{Orden::kFatExt3};
    fat_crear_carpeta(disco.ctx(), disco.disco(), Lado::kActiva, "a", 1, "");
    c.en_espejo(disco);
    disco.salida();
    disco.entrada("1\n9\n10\n");  // enter a, leave it, leave the top level
    FATnavegador(disco.ctx(), "dk://", 1, -1, "", 1, disco.disco());
    std::string salida = disco.salida();
    EXPECT_EQ(salida.find("¡Alerta RAID!") != std::string::npos, c.alerta) << c.nombre;
    EXPECT_NE(salida.find("\nSistema de archivos FAT\ndk://a/\n"), std::string::npos) << c.nombre;
  }
}

// A folder's entries are those whose `padre` is its whole name: not a longer name it
// begins, nor a name that fills the whole field and so has no terminator.
TEST_F(NavegadorFat, UnaCarpetaListaSoloLasEntradasDeSuNombreEntero) {
  const std::string lleno(Tabla::padre.ancho, 'n');
  const std::string casi = lleno.substr(1);
  const std::pair<std::string, std::string> carpetas[] = {
      {"ab", "x"}, {"abc", "y"}, {lleno, "z"}, {casi, "w"}};
  for (const auto& [carpeta, hijo] : carpetas) {
    fat_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, carpeta, 1, "");
    fat_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, hijo, 2, carpeta);
  }
  d.salida();
  for (const auto& [carpeta, hijo] : carpetas) {
    d.entrada("10\n");  // one entry listed: Regresar is 10
    FATnavegador(d.ctx(), "dk://" + carpeta + "/", 2, -1, carpeta, kInodoSinEspejo, d.disco());
    EXPECT_NE(d.salida().find("Opciones:\n1. " + hijo + "\n\nDirectorios\n"), std::string::npos)
        << carpeta;
  }
}

// A record's depth is read as every number field is read (blanks, a sign, the leading
// digits), whatever its field holds.
TEST_F(NavegadorFat, LaProfundidadDeUnaEntradaSeLeeComoTodoNumero) {
  struct Caso {
    std::string nivel;  // the field's three bytes
    bool listada;       // at depth 1
  };
  const Caso casos[] = {
      {std::string("1\0\0", 3), true},
      {std::string(" 1\0", 3), true},
      {std::string("+1\0", 3), true},
      {"1x ", true},
      {"001", true},
      {std::string("01\0", 3), true},
      {std::string("2\0\0", 3), false},
      {std::string("x1\0", 3), false},
      {std::string("12\0", 3), false},
      {std::string("\0\0\0", 3), false},
  };
  fat_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, "a", 1, "");
  d.salida();
  const long long campo =
      d.inicio_activa() + kFatCabecera + static_cast<long long>(Tabla::nivel.offset);
  for (const Caso& c : casos) {
    std::copy(c.nivel.begin(), c.nivel.end(), d.bytes().begin() + campo);
    // Regresar is 10 with one entry listed, 9 (after a refused 10) with none.
    std::string salida = navegar("10\n9\n");
    EXPECT_EQ(salida.find("Opciones:\n1. a\n\nDirectorios\n") != std::string::npos, c.listada)
        << c.nivel;
  }
}

class NavegadorFatArbol : public NavegadorFat {
 protected:
  // a holds the file x and the folder b, which holds the file y (EXT3 inodes: a 2, x 3,
  // b 4, y 5).
  void SetUp() override {
    crear(1, "", 1, "dir", "a\n");
    crear(2, "a", 2, "file", "x\nequis\n");
    crear(2, "a", 2, "dir", "b\n");
    crear(3, "b", 4, "file", "y\nye\n");
  }
};

TEST_F(NavegadorFatArbol, ElListadoRecorreEnProfundidadEnOrdenDeRegistros) {
  DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
  FATlistar_recursivo(d.ctx(), abierto, "dk://", 1, -1, "");
  EXPECT_EQ(d.salida(), "dk://a\ndk://a/x\ndk://a/b\ndk://a/b/y\n");
  FATlistar_recursivo(d.ctx(), abierto, "dk://a/b/", 3, -1, "b");
  EXPECT_EQ(d.salida(), "dk://a/b/y\n");
  FATlistar_recursivo(d.ctx(), abierto, "dk://a/x", 3, 1, "x");
  EXPECT_EQ(d.salida(), "");
}

TEST_F(NavegadorFatArbol, LaBusquedaDistingueCarpetasDeArchivos) {
  struct Caso {
    const char* nombre;
    int tipo;
    const char* esperado;
  };
  for (const Caso& c : {Caso{"x", 1, ""}, Caso{"x", 0, "dk://a/x\n"}, Caso{"b", 1, "dk://a/b\n"},
                        Caso{"y", 0, "dk://a/b/y\n"}, Caso{"", 0, ""}}) {
    DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
    FATbuscar_carpeta_folder(d.ctx(), abierto, "dk://", 1, -1, "", c.nombre, c.tipo);
    EXPECT_EQ(d.salida(), c.esperado) << c.nombre << " " << c.tipo;
  }
}

TEST_F(NavegadorFatArbol, LosMismosArbolesEnAmbasParticiones) {
  EXPECT_EQ(arbol_fat(d.bytes()),
            (Arbol{{"a/", kCarpeta}, {"a/x", "equis"}, {"a/b/", kCarpeta}, {"a/b/y", "ye"}}));
  EXPECT_EQ(arbol_ext3(d.bytes()), arbol_fat(d.bytes()));
}

TEST_F(NavegadorFatArbol, UnArchivoSeMuestraYSeEditaEnAmbasParticiones) {
  // Enter a, open x and edit it; back in a, leave it; leave the top level.
  std::string salida = navegar("1\n1\n1\nnuevo\n11\n10\n");
  EXPECT_NE(salida.find("\nSistema de archivos FAT\ndk://a/x\nContenido:\n----------\n\nequis\n\n"
                        "----------\n\nArchivos\n1. Editar \n\nMas\n2. Regresar \n"),
            std::string::npos);
  EXPECT_NE(salida.find("Archivo editado correctamente\n\nSistema de archivos FAT\ndk://a/\n"),
            std::string::npos);
  EXPECT_EQ(arbol_fat(d.bytes()).at("a/x"), "nuevo");
  EXPECT_EQ(arbol_ext3(d.bytes()).at("a/x"), "nuevo");
  EXPECT_EQ(registros(bitacora_ext3(d.bytes())).back(),
            (Registro{"COPIA:Editar archivo", 0, "dk://a/x", "nuevo texto: nuevo"}));
}

TEST_F(NavegadorFat, UnaOpcionFueraDelMenuSePideOtraVez) {
  std::string salida = navegar("0\n10\n9\n");
  EXPECT_NE(salida.find("Seleccione una opcion valida\nSeleccione una opcion valida\n"),
            std::string::npos);
}

// Two folders of one name at one depth share their entries; a table damaged into a
// chain of such pairs would double the walk at every level. The walk stops with the
// damage message instead of running without end.
TEST_F(NavegadorFat, CarpetasGemelasEncadenadasSonDanoYNoUnaEsperaSinFin) {
  for (long long nivel = 1; nivel <= 40; ++nivel) {
    for (int copia = 0; copia < 2; ++copia) {
      fat_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, "a", nivel, nivel == 1 ? "" : "a");
    }
  }
  DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
  EXPECT_THROW(FATlistar_recursivo(d.ctx(), abierto, "dk://", 1, -1, ""), DiscoDanado);
  EXPECT_THROW(FATbuscar_carpeta_folder(d.ctx(), abierto, "dk://", 1, -1, "", "zz", 1),
               DiscoDanado);
}

}  // namespace
}  // namespace tovarn::prueba
