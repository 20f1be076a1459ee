// The inode and block store: records by number at their place in either partition.
#include <gtest/gtest.h>

#include "ext3/almacen.h"
#include "ext3_prueba.h"

namespace tovarn::prueba {
namespace {

using AlmacenExt3 = Ext3Prueba;

TEST_F(AlmacenExt3, ElInodo1YElBloque1EstanDondeDiceLaDisposicion) {
  long long p = inicio();
  EXPECT_EQ(EXT3obtener_inodo(ctx(), 1, 1, disco()).bytes,
            registro_en<Inodo>(d().bytes(), p + 185 + 2 * 1456).bytes);
  EXPECT_EQ(EXT3obtener_bloque(ctx(), 1, 1, disco()).bytes,
            registro_en<Bloque>(d().bytes(), p + 185 + 135 * 1456).bytes);
}

TEST_F(AlmacenExt3, GuardarEscribeElRegistroEnSuNumeroSinMirarSuId) {
  Inodo i = inodo(1);
  i.poner(Inodo::i_tipo, "file");
  EXT3guardar_inodo(ctx(), 9, 1, disco(), i);  // its id still says 1
  EXPECT_EQ(registro_en<Inodo>(d().bytes(), layout().inodo(9)).bytes, i.bytes);
  Bloque b;
  b.poner(Bloque::data, "dato");
  b.poner(Bloque::estado, "0");
  EXT3guardar_bloque(ctx(), 1456, 1, disco(), b);
  EXPECT_EQ(registro_en<Bloque>(d().bytes(), layout().bloque(1456)).bytes, b.bytes);
  // Back to the free form.
  Inodo libre = inodo(10);
  libre.poner(Inodo::id, 9);
  EXT3guardar_inodo(ctx(), 9, 1, disco(), libre);
  EXT3guardar_bloque(ctx(), 1456, 1, disco(), bloque(1455));
}

TEST_F(AlmacenExt3, ElSelloDeAccesoSoloCambiaLaFechaDeAcceso) {
  Inodo antes = inodo(1);
  Inodo visto = EXT3obtener_inodo_set_access(ctx(), 1, 1, disco());
  EXPECT_EQ(visto.texto(Inodo::i_time_last_access), kFecha);
  EXPECT_EQ(inodo(1).bytes, visto.bytes);
  antes.poner(Inodo::i_time_last_access, kFecha);
  EXPECT_EQ(visto.bytes, antes.bytes);
}

class AlmacenExt3Espejo : public Ext3Prueba {
 protected:
  AlmacenExt3Espejo() : Ext3Prueba(Orden::kFatExt3) {}
  int sel() const override { return 0; }
};

TEST_F(AlmacenExt3Espejo, ConSelectorCeroLosNumerosSonDeLaParticionEspejo) {
  EXPECT_EQ(EXT3obtener_inodo(ctx(), 1, 0, disco()).bytes,
            registro_en<Inodo>(d().bytes(), inicio() + 185 + 2 * 1456).bytes);
  EXPECT_EQ(inodo(1).texto(Inodo::i_tipo), "dir");
  EXPECT_THROW(EXT3obtener_inodo(ctx(), 1, 1, disco()), DiscoDanado);  // FAT is active
}

}  // namespace
}  // namespace tovarn::prueba
