// A FAT partition that mirrors an EXT3 one (selector 0): the same changes, silent,
// journaled under "COPIA:", and its own login.
#include <gtest/gtest.h>

#include "menus/apertura.h"
#include "menus/fat_login.h"
#include "registros/log.h"
#include "support/fat_pasos_prueba.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

// Choosing kExt3Fat makes DiscoFat set sel to 0 and aim l at the mirror, so carpeta, archivo, boot
// and log work on that partition with no further choice. The tests run operations with
// Lado::kEspejo, then read the output and the raw records back. FatPrueba's TearDown checks the
// partition's invariants after each of them.
class FatEspejo : public FatPrueba {
 protected:
  explicit FatEspejo(const std::string& proteccion = "2\n")
      : FatPrueba(proteccion, Orden::kExt3Fat) {}
  Log log(long long k) { return registro_en<Log>(bytes(), l.log(k)); }
};

TEST_F(FatEspejo, ElEspejoEstaDetrasDeLaParticionActiva) {
  // 132 + 2097086 is 2097218; the mirror starts 251 bytes beyond that sum, so its start cannot be
  // worked out from the partition size alone.
  EXPECT_EQ(l.inicio, 2097469);
  EXPECT_EQ(boot().numero(Boot::tamano_sistema), 2097086);
}

TEST_F(FatEspejo, LosCambiosEnElEspejoNoImprimenYSeAnotanComoCopia) {
  carpeta("docs");
  archivo("a", contenido(120), 2, "docs");
  archivo("b", "hola", 2, "docs");
  // The 120 characters fill blocks 1 to 3 (51 + 51 + 18) and the folder takes none, so b starts at
  // block 4, the number the edit below passes.
  EXPECT_EQ(fat_contenido(ctx(), disco(), Lado::kEspejo, 1), contenido(120));
  fat_renombrar(ctx(), disco(), Lado::kEspejo, "b", "c", 2, "docs", "dk://docs/b");
  // An edit takes the file's level plus one: c is at level 2 and goes in as 3.
  fat_editar(ctx(), disco(), Lado::kEspejo, "nuevo", 3, "c", 4);
  fat_eliminar(ctx(), disco(), Lado::kEspejo, "nada", 2, "docs", false, "dk://docs/");
  fat_eliminar(ctx(), disco(), Lado::kEspejo, "a", 2, "docs", true,
               "dk://docs/");  // a file: silent
  fat_eliminar(ctx(), disco(), Lado::kEspejo, "docs", 1, "", true, "dk://");
  EXPECT_EQ(salida(), "");
  // The creations, the edit and the two deletions that found nothing to remove leave no record, so
  // the rename is record 1, the folder is 2 and record 3 is still blank.
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "COPIA:Renombrar archivo");
  EXPECT_EQ(log(2).texto(Log::tipo_operacion), "COPIA:Eliminar carpeta");
  EXPECT_EQ(log(2).texto(Log::contenido), "Carpeta eliminada: docs/");
  EXPECT_EQ(log(3).texto(Log::estado), "");
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 0);
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 0);
}

TEST_F(FatEspejo, LasBusquedasLeenElEspejo) {
  carpeta("x");
  carpeta("y");
  EXPECT_TRUE(fat_buscar_entrada(ctx(), disco(), Lado::kEspejo, 1, "", "x").has_value());
  EXPECT_TRUE(fat_existe_carpeta_nivel(ctx(), disco(), Lado::kEspejo, "y", 1));
  EXPECT_TRUE(fat_hay_espacio_crear(ctx(), disco(), Lado::kEspejo, 639));
}

class FatEspejoProtegido : public FatEspejo {
 protected:
  FatEspejoProtegido() : FatEspejo("1\nana\nsecreto\n") {}
};

TEST_F(FatEspejoProtegido, ElLoginDelEspejoPreguntaPorSuUsuario) {
  DiscoAbierto abierto = abrir_disco(ctx(), disco());
  entrada("ana\nmal\n2\n");
  FATlogin(ctx(), abierto, Lado::kEspejo);
  // Answering 2 after the wrong password ends the login with the flag still 0; the second call
  // uses the same opened disk.
  EXPECT_EQ(ctx().g.login, 0);
  entrada("ana\nsecreto\n");
  FATlogin(ctx(), abierto, Lado::kEspejo);
  EXPECT_EQ(ctx().g.login, 1);
  EXPECT_EQ(salida(),
            "\nInicio de sistema de archivos FAT...\nEscriba nombre de usuario:\nPassword:\n"
            "Password incorrecto\nProbar de nuevo?\n1. Si\n2. No\n"
            "Cerrando Sistema de archivos FAT...\n"
            "\nInicio de sistema de archivos FAT...\nEscriba nombre de usuario:\nPassword:\n"
            "Autentificado correctamente\nIniciando...\n");
}

TEST(SelectorFat, UnaParticionQueNoEsFatSeRechaza) {
  DiscoFat f("2\n", Orden::kExt3Fat);
  // auto makes a copy here; a reference would compare the image with itself below.
  auto antes = f.bytes();
  DiscoAbierto abierto = abrir_disco(f.ctx(), f.disco());
  EXPECT_THROW(FATlogin(f.ctx(), abierto, Lado::kActiva), DiscoDanado);
  EXPECT_THROW(fat_crear_carpeta(f.ctx(), f.disco(), Lado::kActiva, "x", 1, ""), DiscoDanado);
  EXPECT_EQ(f.bytes(), antes);
}

}  // namespace
}  // namespace tovarn::prueba
