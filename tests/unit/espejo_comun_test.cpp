// The mirror lookups: whether an EXT3 inode is in use as a folder or a file.
#include "espejo/comun.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "registros/ext3_layout.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"
#include "support/ext3_acciones.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;

TEST(EspejoExt3Es, SoloUnInodoEnUsoDelTipoPedidoCuenta) {
  ::setenv("SOURCE_DATE_EPOCH", prueba::kEpocaFija, 1);
  DiscoPrueba d;  // EXT3 active: selector 1
  prueba::ext3_crear_archivo(d.ctx(), d.disco(), Lado::kActiva, 1, "a", "hola");
  prueba::ext3_crear_archivo(d.ctx(), d.disco(), Lado::kActiva, 1, "b", "hola");
  long long a = *prueba::ext3_buscar(d.ctx(), d.disco(), Lado::kActiva, 1, "a");
  long long b = *prueba::ext3_buscar(d.ctx(), d.disco(), Lado::kActiva, 1, "b");
  Ext3Layout l;
  {
    Imagen img(d.entorno().abrir(d.ctx().g.directorio));
    l = abrir_ext3(img, d.inicio_activa());
  }
  // Released: its record stays, only its bitmap byte is cleared.
  d.bytes()[static_cast<std::size_t>(l.bitmap_inodos() + b - 1)] = 0;

  struct Caso {
    long long inodo;
    const char* tipo;
    bool esperado;
  } casos[] = {
      {1, "dir", true},  {1, "file", false}, {a, "file", true},
      {a, "dir", false}, {b, "file", false}, {0, "dir", false},
  };
  DiscoAbierto abierto = prueba::abrir_disco_prueba(d.ctx(), d.disco());
  for (const Caso& c : casos) {
    EXPECT_EQ(espejo::ext3_es(abierto, Lado::kActiva, c.inodo, c.tipo), c.esperado)
        << c.inodo << " " << c.tipo;
  }
  EXPECT_THROW(espejo::ext3_es(abierto, Lado::kActiva, l.n + 1, "dir"), DiscoDanado);
}

}  // namespace
}  // namespace tovarn
