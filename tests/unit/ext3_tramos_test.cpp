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
  // A block far from every record read so far: no kept run holds it.
  static long long n_lejano(const ParticionExt3& p) { return p.n() - 1; }
};

TEST_F(TramosExt3, CadaRegistroSeLeeComoEstaEnLaImagenHastaElUltimo) {
  Imagen img = imagen();
  ParticionExt3 p(img, inicio());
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
  Imagen img = imagen();
  ParticionExt3 p(img, inicio());
  for (long long k = 1; k <= 40; ++k) {
    p.inodo(k);
    p.bloque(k);
  }
  Inodo i = p.inodo(2);
  i.poner(Inodo::i_tipo, "file");
  p.escribir_inodo(2, i);
  EXPECT_TRUE(p.inodo(2).es(Inodo::i_tipo, "file"));

  Cambio c(p, kFecha);
  c.mapa().tomar_bloque(4);
  c.poner_bloque(4, bloque_con("en el cambio"));
  c.confirmar();
  EXPECT_EQ(pieza_de(p.bloque(4)), "en el cambio");
  coherencia_ = false;  // records written by hand, outside any content
}

// A change leaves out only the records it would write unchanged: a record held from an
// earlier read and equal to its new bytes. Every other one reaches the image, whether
// or not it was read first.
TEST_F(TramosExt3, UnCambioEscribeTodoRegistroQueDifiereDeLoLeido) {
  Imagen img = imagen();
  ParticionExt3 p(img, inicio());
  Bloque leido_igual = p.bloque(5);
  p.bloque(6);  // read, then changed
  p.inodo(7);   // read, then changed
  Cambio c(p, kFecha);
  c.poner_bloque(5, leido_igual);
  c.poner_bloque(6, bloque_con("distinto"));
  Inodo i = p.inodo(7);
  i.poner(Inodo::i_tipo, "file");
  c.poner_inodo(7, i);
  c.poner_bloque(n_lejano(p), bloque_con("sin leer"));
  long long antes = d().entorno().escrituras;
  c.confirmar();
  EXPECT_TRUE(bloque(5).bytes == leido_igual.bytes);
  EXPECT_EQ(pieza_de(bloque(6)), "distinto");
  EXPECT_TRUE(inodo(7).es(Inodo::i_tipo, "file"));
  EXPECT_EQ(pieza_de(bloque(n_lejano(p))), "sin leer");
  // Block 6, the far block and inode 7: block 5 is left as it stands, and so is the map,
  // which took and released nothing.
  EXPECT_EQ(d().entorno().escrituras - antes, 3);
  coherencia_ = false;  // records written by hand, outside any content
}

// Two blocks a few records apart go out in one write that carries the records between
// them as the image holds them; farther apart, in two writes.
TEST_F(TramosExt3, LosBloquesCercanosSalenEnUnaEscrituraSinCambiarLosDeEntreMedias) {
  struct Caso {
    long long entre;  // records between the two written
    long long escrituras;
  };
  for (const Caso& caso : {Caso{0, 1}, Caso{1, 1}, Caso{8, 1}, Caso{9, 2}}) {
    SCOPED_TRACE(caso.entre);
    reiniciar();
    const long long a = 30;
    const long long b = a + caso.entre + 1;
    // Recognisable records between them, written before the change.
    for (long long k = a + 1; k < b; ++k) {
      Bloque r = bloque_con(std::to_string(k));
      std::copy(r.bytes.begin(), r.bytes.end(),
                d().bytes().begin() + static_cast<std::ptrdiff_t>(layout().bloque(k)));
    }
    std::vector<unsigned char> antes = d().bytes();
    Imagen img = imagen();
    ParticionExt3 p(img, inicio());
    Cambio c(p, kFecha);
    c.poner_bloque(a, bloque_con("primero"));
    c.poner_bloque(b, bloque_con("segundo"));
    long long escrituras = d().entorno().escrituras;
    c.confirmar();
    // The blocks only: the map took and released nothing.
    EXPECT_EQ(d().entorno().escrituras - escrituras, caso.escrituras);
    EXPECT_EQ(pieza_de(bloque(a)), "primero");
    EXPECT_EQ(pieza_de(bloque(b)), "segundo");
    for (long long k = a + 1; k < b; ++k) EXPECT_EQ(pieza_de(bloque(k)), std::to_string(k));
    std::vector<unsigned char> despues = d().bytes();
    const Ext3Layout l = layout();
    for (std::size_t i = 0; i < antes.size(); ++i) {
      long long o = static_cast<long long>(i);
      bool escrito = (o >= l.bloque(a) && o < l.bloque(a + 1)) ||
                     (o >= l.bloque(b) && o < l.bloque(b + 1)) ||
                     (o >= inicio() && o < inicio() + static_cast<long long>(Superbloque::kTamano));
      if (!escrito && antes[i] != despues[i]) {
        ADD_FAILURE() << "byte " << o << " changed";
        break;
      }
    }
  }
  coherencia_ = false;  // records written by hand, outside any content
}

}  // namespace
}  // namespace tovarn::prueba
