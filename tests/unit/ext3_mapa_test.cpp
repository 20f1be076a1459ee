// The free map read in pieces: allocation, room and damage beyond the first pieces
// read, and the bytes a written map leaves, on a disk whose bitmaps span many pieces.
#include <gtest/gtest.h>

#include <cstring>

#include "ext3/mapa.h"
#include "ext3_prueba.h"

namespace tovarn::prueba {
namespace {

class MapaExt3 : public Ext3Prueba {
 protected:
  MapaExt3() : Ext3Prueba(Orden::kExt3Fat, 32) { coherencia_ = false; }

  long long n() { return layout().n; }
  unsigned char& byte_inodo(long long k) {
    return d().bytes()[static_cast<std::size_t>(layout().bitmap_inodos() + k - 1)];
  }
  unsigned char& byte_bloque(long long k) {
    return d().bytes()[static_cast<std::size_t>(layout().bitmap_bloques() + k - 1)];
  }
  // Marks numbers 1..hasta in use in both bitmaps (the counters left alone).
  void usar_hasta(long long hasta) {
    for (long long k = 1; k <= hasta; ++k) byte_inodo(k) = byte_bloque(k) = 1;
  }
  void poner_sb(const Superbloque& s) {
    std::memcpy(d().bytes().data() + inicio(), s.bytes.data(), Superbloque::kTamano);
  }
};

TEST_F(MapaExt3, ElMenorLibreYElEspacioSeHallanMasAllaDeLoPrimeroLeido) {
  ASSERT_GT(n(), 10000);
  const long long usados = n() - 3;
  usar_hasta(usados);
  Imagen img = imagen();
  ParticionExt3 p(img, inicio());
  MapaLibre m(p);
  EXPECT_TRUE(m.quedan_inodos(3));
  EXPECT_FALSE(m.quedan_inodos(4));
  EXPECT_TRUE(m.quedan_bloques(3));
  EXPECT_FALSE(m.quedan_bloques(4));
  EXPECT_TRUE(m.quedan_bloques(0));
  EXPECT_TRUE(m.inodo_usado(usados));
  EXPECT_FALSE(m.bloque_usado(usados + 1));
  EXPECT_EQ(m.tomar_inodo_libre(), usados + 1);
  EXPECT_EQ(m.tomar_bloque_libre(), usados + 1);
  EXPECT_FALSE(m.quedan_inodos(3));
}

TEST_F(MapaExt3, EscribirDejaSoloLosBytesCambiadosYElSuperbloqueAlDia) {
  usar_hasta(5000);
  std::vector<unsigned char> esperado = d().bytes();
  {
    Imagen img = imagen();
    ParticionExt3 p(img, inicio());
    MapaLibre m(p);
    m.liberar_inodo(4000);  // far from the start of the inode bitmap
    m.liberar_bloque(3);
    m.liberar_bloque(4999);
    EXPECT_EQ(m.tomar_bloque_libre(), 3);
    EXPECT_EQ(m.tomar_inodo_libre(), 4000);
    m.liberar_inodo(2);
    m.escribir(p);
  }
  Superbloque s = registro_en<Superbloque>(esperado, inicio());
  s.poner(Superbloque::inodos_libres, s.numero(Superbloque::inodos_libres) + 1);
  s.poner(Superbloque::bloques_libres, s.numero(Superbloque::bloques_libres) + 1);
  s.poner(Superbloque::siguiente_inodo_libre, 2);
  s.poner(Superbloque::siguiente_bloque_libre, 4999);
  std::memcpy(esperado.data() + inicio(), s.bytes.data(), Superbloque::kTamano);
  esperado[static_cast<std::size_t>(layout().bitmap_inodos() + 1)] = 0;
  esperado[static_cast<std::size_t>(layout().bitmap_bloques() + 4998)] = 0;
  EXPECT_TRUE(d().bytes() == esperado);
}

// A map that ends as it was read writes nothing; one that changed writes only what
// changed, and the image then holds it.
TEST_F(MapaExt3, UnMapaQueVuelveAComoSeLeyoNoEscribeNada) {
  struct Caso {
    const char* nombre;
    bool liberar;  // block 3 released
    bool tomar;    // and the lowest free block taken again (block 3)
    long long escrituras;
  };
  for (const Caso& c : {Caso{"sin cambios", false, false, 0}, Caso{"libera y toma", true, true, 0},
                        Caso{"libera", true, false, 2}}) {
    SCOPED_TRACE(c.nombre);
    reiniciar();
    usar_hasta(5000);
    {
      // The next-free fields brought in line with the bitmaps first.
      Imagen img = imagen();
      ParticionExt3 p(img, inicio());
      MapaLibre(p).escribir(p);
    }
    std::vector<unsigned char> antes = d().bytes();
    long long escrituras = d().entorno().escrituras;
    {
      Imagen img = imagen();
      ParticionExt3 p(img, inicio());
      MapaLibre m(p);
      if (c.liberar) m.liberar_bloque(3);
      if (c.tomar) {
        EXPECT_EQ(m.tomar_bloque_libre(), 3);
      }
      m.escribir(p);
    }
    EXPECT_EQ(d().entorno().escrituras - escrituras, c.escrituras);
    EXPECT_EQ(d().bytes() == antes, c.escrituras == 0);
    EXPECT_EQ(bit_bloque(3), c.liberar && !c.tomar ? 0 : 1);
  }
}

TEST_F(MapaExt3, LosNumerosQueContradicenLosMapasSonDano) {
  usar_hasta(6000);
  Superbloque s = sb();
  s.poner(Superbloque::siguiente_bloque_libre, 5500);  // in use, beyond the first run
  poner_sb(s);
  Imagen img = imagen();
  ParticionExt3 p(img, inicio());
  MapaLibre m(p);
  EXPECT_THROW(m.siguiente_bloque(), DiscoDanado);
  EXPECT_THROW(m.tomar_inodo(5999), DiscoDanado);
  EXPECT_THROW(m.liberar_bloque(6001), DiscoDanado);
  EXPECT_THROW(m.inodo_usado(n() + 1), DiscoDanado);
  EXPECT_THROW(m.bloque_usado(0), DiscoDanado);
}

TEST_F(MapaExt3, UnInodoEnUsoSeLeeDeSuByte) {
  byte_inodo(7777) = 1;
  Imagen img = imagen();
  ParticionExt3 p(img, inicio());
  EXPECT_TRUE(inodo_en_uso(p, 7777));
  EXPECT_FALSE(inodo_en_uso(p, 7778));
  EXPECT_TRUE(inodo_en_uso(p, 1));
  EXPECT_THROW(inodo_en_uso(p, 0), DiscoDanado);
  EXPECT_THROW(inodo_en_uso(p, n() + 1), DiscoDanado);
}

}  // namespace
}  // namespace tovarn::prueba
