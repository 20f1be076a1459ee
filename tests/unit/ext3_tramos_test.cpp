// Records read in runs on an open partition: every record read back as the image holds
// it, up to the region's last, and writes made meanwhile seen by later reads.
#include <gtest/gtest.h>

#include "ext3/cambio.h"
#include "ext3/piezas.h"
#include "ext3_prueba.h"

namespace tovarn::prueba {
namespace {

class TramosExt3 : public Ext3Prueba {
 protected:
  TramosExt3() : Ext3Prueba(Orden::kExt3Fat, 16) {}
};

TEST_F(TramosExt3, CadaRegistroSeLeeComoEstaEnLaImagenHastaElUltimo) {
  ParticionExt3 p(ctx(), 1, disco());
  const long long n = p.n();
  // Rising, falling and scattered numbers, the region's last ones included.
  std::vector<long long> numeros;
  for (long long k = 1; k <= n; k += 37) numeros.push_back(k);
  for (long long k = n; k >= 1; k -= 101) numeros.push_back(k);
  numeros.push_back(n);
  for (long long k : numeros) {
    ASSERT_TRUE(p.inodo(k).bytes == inodo(k).bytes) << k;
    ASSERT_TRUE(p.bloque(k).bytes == bloque(k).bytes) << k;
  }
}

TEST_F(TramosExt3, LoEscritoDuranteLaOperacionSeLeeDespues) {
  ParticionExt3 p(ctx(), 1, disco());
  for (long long k = 1; k <= 40; ++k) {
    p.inodo(k);
    p.bloque(k);
  }
  Inodo i = p.inodo(2);
  i.poner(Inodo::i_tipo, "file");
  p.escribir_inodo(2, i);
  p.escribir_bloque(3, bloque_con("directo"));
  EXPECT_TRUE(p.inodo(2).es(Inodo::i_tipo, "file"));
  EXPECT_EQ(pieza_de(p.bloque(3)), "directo");

  Cambio c(p);
  c.mapa().tomar_bloque(4);
  c.poner_bloque(4, bloque_con("en el cambio"));
  c.confirmar();
  EXPECT_EQ(pieza_de(p.bloque(4)), "en el cambio");
  coherencia_ = false;  // records written by hand, outside any content
}

}  // namespace
}  // namespace tovarn::prueba
