// A FAT partition that mirrors an EXT3 one (selector 0): the same changes, silent,
// journaled under "COPIA:", and its own login.
#include <gtest/gtest.h>

#include "fat/almacen.h"
#include "fat/entradas.h"
#include "menus/fat_login.h"
#include "registros/log.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

class FatEspejo : public FatPrueba {
 protected:
  explicit FatEspejo(const std::string& proteccion = "2\n")
      : FatPrueba(proteccion, Orden::kExt3Fat) {}
  Log log(long long k) { return registro_en<Log>(bytes(), l.log(k)); }
};

TEST_F(FatEspejo, ElEspejoEstaDetrasDeLaParticionActiva) {
  EXPECT_EQ(l.inicio, 2097469);
  EXPECT_EQ(boot().numero(Boot::tamano_sistema), 2097086);
}

TEST_F(FatEspejo, LosCambiosEnElEspejoNoImprimenYSeAnotanComoCopia) {
  carpeta("docs");
  archivo("a", contenido(120), 2, "docs");
  archivo("b", "hola", 2, "docs");
  EXPECT_EQ(FATloaddata(ctx(), 1, 0, disco()), contenido(120));
  FAT_renombrar_archivo(ctx(), "b", "c", 2, "docs", 0, "dk://docs/b", disco());
  FATeditar(ctx(), "nuevo", 3, "c", 0, 4, disco());
  FAT_eliminar_archivo(ctx(), "nada", 2, "docs", 0, "dk://docs/", disco());
  FAT_eliminar_carpeta(ctx(), "a", 2, "docs", 0, "dk://docs/", disco());  // a file: silent
  FAT_eliminar_carpeta(ctx(), "docs", 1, "", 0, "dk://", disco());
  EXPECT_EQ(salida(), "");
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "COPIA:Renombrar archivo");
  EXPECT_EQ(log(2).texto(Log::tipo_operacion), "COPIA:Eliminar carpeta");
  EXPECT_EQ(log(2).texto(Log::contenido), "Carpeta eliminada: docs/");
  EXPECT_EQ(log(3).texto(Log::estado), "");
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 0);
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 0);
}

TEST_F(FatEspejo, ElRegistroPorPosicionYLasBusquedasLeenElEspejo) {
  carpeta("x");
  carpeta("y");
  EXPECT_EQ(FATget_tabla_from_seleccion(ctx(), 2, 1, "", 0, disco()).texto(Tabla::nombre), "y");
  EXPECT_TRUE(FATbuscar_entrada(ctx(), 1, "", "x", 0, disco()).has_value());
  EXPECT_TRUE(FATexiste_carpeta_nivel(ctx(), "y", 1, 0, disco()));
  EXPECT_TRUE(FAThay_espacio_crear(ctx(), 639, 0, disco()));
}

class FatEspejoProtegido : public FatEspejo {
 protected:
  FatEspejoProtegido() : FatEspejo("1\nana\nsecreto\n") {}
};

TEST_F(FatEspejoProtegido, ElLoginDelEspejoPreguntaPorSuUsuario) {
  entrada("ana\nmal\n2\n");
  FATlogin(ctx(), 0, disco());
  EXPECT_EQ(ctx().g.login, 0);
  entrada("ana\nsecreto\n");
  FATlogin(ctx(), 0, disco());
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
  auto antes = f.bytes();
  EXPECT_THROW(FATlogin(f.ctx(), 1, f.disco()), DiscoDanado);
  EXPECT_THROW(FAT_crear_carpeta(f.ctx(), "x", 1, "", 1, f.disco()), DiscoDanado);
  EXPECT_EQ(f.bytes(), antes);
}

}  // namespace
}  // namespace tovarn::prueba
