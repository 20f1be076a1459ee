// The mirror lookups: whether an EXT3 inode is in use as a folder or a file.
#include "espejo/comun.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ext3/carpetas.h"
#include "registros/ext3_layout.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;

TEST(EspejoExt3Es, SoloUnInodoEnUsoDelTipoPedidoCuenta) {
  ::setenv("SOURCE_DATE_EPOCH", prueba::kEpocaFija, 1);
  DiscoPrueba d;  // EXT3 active: selector 1
  EXT3_crear_archivo(d.ctx(), "a", "hola", 1, 1, d.disco());
  EXT3_crear_archivo(d.ctx(), "b", "hola", 1, 1, d.disco());
  long long a = *EXT3buscar_entrada(d.ctx(), 1, "a", 1, d.disco());
  long long b = *EXT3buscar_entrada(d.ctx(), 1, "b", 1, d.disco());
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
  for (const Caso& c : casos) {
    EXPECT_EQ(espejo::ext3_es(d.ctx(), c.inodo, c.tipo, 1, d.disco()), c.esperado)
        << c.inodo << " " << c.tipo;
  }
  EXPECT_THROW(espejo::ext3_es(d.ctx(), l.n + 1, "dir", 1, d.disco()), DiscoDanado);
}

}  // namespace
}  // namespace tovarn
