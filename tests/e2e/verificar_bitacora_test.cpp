// --verificar on the journal of a disk the program made: a record left under way, and a
// byte written into the middle of the journal's never-written space, each has its line.
#include <gtest/gtest.h>

#include <string>

#include "e2e/almacen_propio.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

TEST(VerificarLaBitacora, UnCambioInterrumpidoYUnByteEnElEspacioNuncaEscritoSeReportan) {
  Ejecucion hecho = disco_dk_del_programa();
  ASSERT_EQ(hecho.estado, 0) << hecho.salida;
  OpcionesEjecucion o = verificar_dk_en(hecho);
  ASSERT_EQ(ejecutar("", o).salida, "El disco dk esta sano\n");

  // The EXT3 partition at 132 has n = 1456; its journal starts at 132 + 185 + 202 n and
  // holds slots of 1238 bytes. Slot 2 records the file; slot 800 was never written.
  constexpr long long kBitacora = 132 + 185 + 202 * 1456;
  sobrescribir_dk(hecho, kBitacora + 1238, "2");  // estado "1" becomes "2": the change under way
  sobrescribir_dk(hecho, kBitacora + 799 * 1238 + 600, "x");
  Ejecucion roto = ejecutar("", o);
  EXPECT_EQ(roto.estado, 1);
  EXPECT_EQ(roto.salida,
            "cambio interrumpido: Crear archivo dk://\n"
            "Bitacora EXT3: la ranura 800 esta libre y no en blanco\n"
            "Se encontraron 2 problemas en el disco dk\n");
}

}  // namespace
}  // namespace tovarn::prueba
