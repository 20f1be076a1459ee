// FAT regions whose used part is longer than one read: lookups and the choice of free
// records go on past the first run read, record for record as in a short region. Each
// case runs on an image seen in place and on one read only as copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "registros/fat_layout.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"
#include "support/fat_pasos_prueba.h"

namespace tovarn::prueba {
namespace {

// A 48 MB disk, FAT first: its table and data regions are larger than one read. The
// parameter: the image offers no views, so its regions are read as copies in runs.
class RegionesGrandesFat : public ::testing::TestWithParam<bool> {
 protected:
  RegionesGrandesFat()
      : fecha_(setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1)),
        d_(Orden::kFatExt3, 48),
        l_(FatLayout::para(d_.inicio_activa(),
                           FatLayout::n_para_tamano(boot().numero(Boot::tamano_sistema)))) {}

  void SetUp() override {
    d_.entorno().sin_vistas = GetParam();
    // One read takes at most 1 MiB: the used records below do not fit in one.
    ASSERT_GT(7000 * 161, 1 << 20);
    ASSERT_GT(15000 * 72, 1 << 20);
    ASSERT_GT(l_.n, 15003);
  }

  Boot boot() { return registro_en<Boot>(d_.bytes(), d_.inicio_activa()); }
  template <class R>
  void poner(long long offset, const R& r) {
    std::copy(r.bytes.begin(), r.bytes.end(), d_.bytes().begin() + offset);
  }
  Tabla tabla(long long k) { return registro_en<Tabla>(d_.bytes(), l_.tabla(k)); }
  Datos datos(long long k) { return registro_en<Datos>(d_.bytes(), l_.datos(k)); }

  // Records 1..hasta of a region made used, but for `hueco`; the boot counts them and
  // names the hole as the next free record.
  void llenar_tabla(long long hasta, long long hueco) {
    for (long long k = 1; k <= hasta; ++k) {
      if (k == hueco) continue;
      Tabla t;
      t.poner(Tabla::estado, "1");
      t.poner(Tabla::nombre, "e" + std::to_string(k));
      t.poner(Tabla::tipo, "dir");
      t.poner(Tabla::primer_bloque, -1);
      t.poner(Tabla::nivel, 1);
      poner(l_.tabla(k), t);
    }
    contar(Boot::tablas_usadas, Boot::tablas_libres, Boot::siguiente_tabla_libre, hasta - 1, hueco);
  }
  void llenar_datos(long long hasta, long long hueco) {
    for (long long k = 1; k <= hasta; ++k) {
      if (k == hueco) continue;
      Datos r;
      r.poner(Datos::estado, "1");
      r.poner(Datos::data, "x");
      r.poner(Datos::id, k);
      r.poner(Datos::siguiente, 0);
      poner(l_.datos(k), r);
    }
    contar(Boot::bloques_usados, Boot::bloques_libres, Boot::siguiente_bloque_libre, hasta - 1,
           hueco);
  }
  void contar(const Campo& usados, const Campo& libres, const Campo& siguiente, long long n,
              long long hueco) {
    Boot b = boot();
    b.poner(usados, n);
    b.poner(libres, l_.n - n);
    b.poner(siguiente, hueco);
    poner(l_.inicio, b);
  }

  int fecha_;
  DiscoPrueba d_;
  FatLayout l_;
};

TEST_P(RegionesGrandesFat, UnaTablaLargaSeBuscaYSeOcupaMasAllaDeLaPrimeraLectura) {
  llenar_tabla(7000, 6600);
  EXPECT_TRUE(fat_buscar_entrada(d_.ctx(), d_.disco(), Lado::kActiva, 1, "", "e7000").has_value());
  EXPECT_FALSE(fat_buscar_entrada(d_.ctx(), d_.disco(), Lado::kActiva, 1, "", "e6600").has_value());
  EXPECT_TRUE(fat_existe_carpeta_nivel(d_.ctx(), d_.disco(), Lado::kActiva, "e6999", 1));

  // The hole is taken; the next free record is the first after the used ones.
  fat_crear_carpeta(d_.ctx(), d_.disco(), Lado::kActiva, "nueva", 1, "");
  EXPECT_EQ(tabla(6600).texto(Tabla::nombre), "nueva");
  EXPECT_EQ(boot().numero(Boot::siguiente_tabla_libre), 7001);
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 7000);

  // Freeing a record past the first read names it as the lowest free one.
  d_.salida();
  fat_eliminar(d_.ctx(), d_.disco(), Lado::kActiva, "e6990", 1, "", true, "dk://");
  EXPECT_EQ(tabla(6990).numero(Tabla::estado), 0);
  EXPECT_EQ(boot().numero(Boot::siguiente_tabla_libre), 6990);
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 6999);
}

TEST_P(RegionesGrandesFat, UnContenidoSigueEnLosLibresMasAllaDeLaPrimeraLectura) {
  llenar_datos(15000, 14800);
  const std::string contenido(51 * 3, 'c');
  fat_crear_archivo(d_.ctx(), d_.disco(), Lado::kActiva, "f", contenido, 1, "");
  EXPECT_EQ(tabla(1).numero(Tabla::primer_bloque), 14800);
  EXPECT_EQ(datos(14800).numero(Datos::siguiente), 15001);
  EXPECT_EQ(datos(15001).numero(Datos::siguiente), 15002);
  EXPECT_EQ(datos(15002).numero(Datos::siguiente), 0);
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 15003);
  EXPECT_EQ(fat_contenido(d_.ctx(), d_.disco(), Lado::kActiva, 14800), contenido);

  // Freeing the chain again names its first record as the lowest free one.
  fat_eliminar(d_.ctx(), d_.disco(), Lado::kActiva, "f", 1, "", false, "dk://");
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 14800);
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 14999);
  for (long long k : {14800LL, 15001LL, 15002LL}) EXPECT_EQ(datos(k).numero(Datos::estado), 0);
}

INSTANTIATE_TEST_SUITE_P(Lecturas, RegionesGrandesFat, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "copias" : "vistas";
                         });

}  // namespace
}  // namespace tovarn::prueba
