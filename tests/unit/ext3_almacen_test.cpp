// Single records by number at their place in either partition, as the navigator reads
// and stamps them.
#include <gtest/gtest.h>

#include "ext3/almacen.h"
#include "ext3_prueba.h"

namespace tovarn::prueba {
namespace {

using AlmacenExt3 = Ext3Prueba;

// Both offsets count from inicio(), the first byte of the EXT3 partition: inode 1 is expected 185
// + 2912 = 3097 bytes in, block 1 at 185 + 196560 = 196745.
TEST_F(AlmacenExt3, ElInodo1YElBloque1EstanDondeDiceLaDisposicion) {
  long long p = inicio();
  DiscoAbierto abierto = abrir();
  ParticionExt3 particion(abierto, Lado::kActiva);
  EXPECT_EQ(particion.inodo(1).bytes, registro_en<Inodo>(d().bytes(), p + 185 + 2 * 1456).bytes);
  EXPECT_EQ(EXT3obtener_bloque(particion, 1).bytes,
            registro_en<Bloque>(d().bytes(), p + 185 + 135 * 1456).bytes);
}

TEST_F(AlmacenExt3, ElSelloDeAccesoSoloCambiaLaFechaDeAcceso) {
  Inodo antes = inodo(1);
  Inodo visto;
  {
    DiscoAbierto abierto = abrir();
    ParticionExt3 particion(abierto, Lado::kActiva);
    visto = marcar_acceso(particion, 1, "02/02/02 02:02");
  }
  EXPECT_EQ(visto.texto(Inodo::i_time_last_access), "02/02/02 02:02");
  EXPECT_EQ(inodo(1).bytes, visto.bytes);
  // Changing that one date in the copy taken beforehand and comparing whole records shows that the
  // other fields kept their bytes.
  antes.poner(Inodo::i_time_last_access, "02/02/02 02:02");
  EXPECT_EQ(visto.bytes, antes.bytes);
}

class AlmacenExt3Espejo : public Ext3Prueba {
 protected:
  // With this order the EXT3 partition comes second, so sel() has to return 0 for the inherited
  // helpers to reach it.
  AlmacenExt3Espejo() : Ext3Prueba(Orden::kFatExt3) {}
  int sel() const override { return 0; }
};

TEST_F(AlmacenExt3Espejo, ElLadoEspejoEsLaSegundaParticion) {
  DiscoAbierto abierto = abrir();
  EXPECT_EQ(ParticionExt3(abierto, Lado::kEspejo).inodo(1).bytes,
            registro_en<Inodo>(d().bytes(), inicio() + 185 + 2 * 1456).bytes);
  EXPECT_EQ(inodo(1).texto(Inodo::i_tipo), "dir");
  EXPECT_THROW(ParticionExt3(abierto, Lado::kActiva), DiscoDanado);  // FAT is active
}

}  // namespace
}  // namespace tovarn::prueba
