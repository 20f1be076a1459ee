// The room a change needs, told before anything is written, and a full partition.
#include <gtest/gtest.h>

#include "ext3/almacen.h"
#include "ext3/escritura.h"
#include "ext3/lineas.h"
#include "ext3_prueba.h"

namespace tovarn::prueba {
namespace {

class EspacioExt3 : public Ext3Prueba {
 protected:
  long long libres() { return sb().numero(Superbloque::bloques_libres); }
  long long siguiente_inodo() { return sb().numero(Superbloque::siguiente_inodo_libre); }
  std::size_t largo(long long k) { return ext3_contenido(ctx(), disco(), Lado::kActiva, k).size(); }
  // Stores a bare content that leaves exactly r blocks free.
  void dejar_libres(long long r) {
    // Every 64 characters take one block and continuation inodes take none, so the text uses up
    // libres() - r blocks. r must be below libres(), because an empty text would still take a
    // block.
    sueltos_.push_back(ext3_guardar_suelto(ctx(), disco(), Lado::kActiva,
                                           std::string(64 * (libres() - r), 'r'), "file"));
    ASSERT_EQ(libres(), r);
  }
  // Adds a file to the root whose line brings the root's content to `total` characters.
  void raiz_hasta(std::size_t total) {
    // Each filler line has 50 letters, a space, the inode number and a newline. The letter follows
    // the root's length, so names differ: lengths 9, 62 and 115 give 'j', 'k' and 'l'. Stopping
    // within 60 characters of the goal leaves room for the last line.
    while (largo(1) + 60 < total) {
      ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, std::string(50, 'a' + largo(1) % 26),
                         "");
    }
    std::size_t linea = total - largo(1);
    // The line contains the number of the inode the file is about to get, so its digits count. For
    // a total of 64 the root has 9, the line needs 55, and with inode 2 the name gets 52 letters.
    std::size_t cifras = std::to_string(siguiente_inodo()).size();
    ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, std::string(linea - 2 - cifras, 'p'), "");
    ASSERT_EQ(largo(1), total);
  }
  // Only asks whether the entry would fit in the root; it creates nothing.
  bool crear(const char* nombre, bool carpeta, long long longitud) {
    return ext3_hay_espacio_crear(ctx(), disco(), Lado::kActiva, 1, nombre, carpeta, longitud);
  }
};

// Both counts round up, and an empty content still needs one inode and one block.
TEST(EspacioContenidoExt3, UnContenidoOcupaUnInodoPorCada256YUnBloquePorCada64) {
  struct {
    long long largo, inodos, bloques;
  } casos[] = {{0, 1, 1},   {1, 1, 1},   {64, 1, 1},  {65, 1, 2},
               {256, 1, 4}, {257, 2, 5}, {512, 2, 8}, {513, 3, 9}};
  for (const auto& c : casos) {
    Ext3Espacio e = EXT3espacio_contenido(c.largo);
    EXPECT_EQ(e.inodos, c.inodos) << c.largo;
    EXPECT_EQ(e.bloques, c.bloques) << c.largo;
  }
}

TEST_F(EspacioExt3, CrearCuentaElBloqueQueLaCarpetaGanaAlPasarDe64) {
  raiz_hasta(64);
  dejar_libres(2);
  std::vector<unsigned char> antes = d().bytes();
  EXPECT_TRUE(crear("g", false, 0));
  EXPECT_TRUE(crear("g", true, 0));
  // The root's second block and two for 65 characters make three, one more than is free.
  EXPECT_FALSE(crear("g", false, 65));
  EXPECT_EQ(d().bytes(), antes);
  ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, "g", "");
  EXPECT_EQ(libres(), 0);
  // With no block left, the next free number is 0, which no block has.
  EXPECT_EQ(sb().numero(Superbloque::siguiente_bloque_libre), 0);
  EXPECT_FALSE(crear("h", false, 0));
}

// At 256 the root's four blocks are full, so one more line needs a continuation inode with a block
// of its own.
TEST_F(EspacioExt3, CrearCuentaLaContinuacionQueLaCarpetaGanaAlPasarDe256) {
  raiz_hasta(256);
  dejar_libres(2);
  EXPECT_TRUE(crear("g", false, 0));  // the file's block and the continuation's
  EXPECT_FALSE(crear("g", false, 65));
  ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, "g", "");
  EXPECT_NE(inodo(1).numero(Inodo::i_Iblock), 0);
  EXPECT_EQ(libres(), 0);
}

TEST_F(EspacioExt3, EditarCuentaLoQueDevuelveElContenidoViejo) {
  ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, "f", std::string(300, 'f'));  // inode 2
  dejar_libres(0);
  EXPECT_TRUE(ext3_hay_espacio_editar(ctx(), disco(), Lado::kActiva, 2, 300));
  EXPECT_TRUE(ext3_hay_espacio_editar(ctx(), disco(), Lado::kActiva, 2, 320));
  // The old 300 characters give back five blocks, which hold 5 * 64 = 320. One character more
  // needs a sixth, and none is free.
  EXPECT_FALSE(ext3_hay_espacio_editar(ctx(), disco(), Lado::kActiva, 2, 321));
  ext3_editar(ctx(), disco(), Lado::kActiva, 2, std::string(320, 'g'));
  EXPECT_EQ(largo(2), 320u);
}

TEST_F(EspacioExt3, RenombrarCuentaElCrecimientoDeLaCarpeta) {
  raiz_hasta(64);
  dejar_libres(0);
  std::string nombre(partir_lineas(ext3_contenido(ctx(), disco(), Lado::kActiva, 1))[2].nombre);
  EXPECT_TRUE(ext3_hay_espacio_renombrar(ctx(), disco(), Lado::kActiva, 1, nombre,
                                         std::string(nombre.size(), 'q')));
  EXPECT_FALSE(ext3_hay_espacio_renombrar(ctx(), disco(), Lado::kActiva, 1, nombre, nombre + "q"));
  // A name that is missing, or a dot entry, would change nothing in the folder, so it needs no
  // room whatever the length of the new name.
  EXPECT_TRUE(
      ext3_hay_espacio_renombrar(ctx(), disco(), Lado::kActiva, 1, "ausente", "mucho_mas_largo"));
  EXPECT_TRUE(ext3_hay_espacio_renombrar(ctx(), disco(), Lado::kActiva, 1, ".", "mucho_mas_largo"));
}

TEST_F(EspacioExt3, SinBloquesLibresGuardarEsUnFalloYNoEscribeNada) {
  dejar_libres(0);
  std::vector<unsigned char> antes = d().bytes();
  // A full partition is reported with the same exception as damage, and before the first write.
  // Callers learn of it in advance through the ext3_hay_espacio functions.
  EXPECT_THROW(ext3_guardar_suelto(ctx(), disco(), Lado::kActiva, "x", "file"), DiscoDanado);
  EXPECT_THROW(ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 1, "c"), DiscoDanado);
  EXPECT_EQ(d().bytes(), antes);
}

}  // namespace
}  // namespace tovarn::prueba
