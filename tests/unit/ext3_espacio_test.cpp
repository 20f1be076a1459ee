// The room a change needs, told before anything is written, and a full partition.
#include <gtest/gtest.h>

#include "ext3/almacen.h"
#include "ext3/carpetas.h"
#include "ext3/contenido.h"
#include "ext3/entradas.h"
#include "ext3/escritura.h"
#include "ext3_prueba.h"

namespace tovarn::prueba {
namespace {

class EspacioExt3 : public Ext3Prueba {
 protected:
  long long libres() { return sb().numero(Superbloque::bloques_libres); }
  long long siguiente_inodo() { return sb().numero(Superbloque::siguiente_inodo_libre); }
  std::size_t largo(long long k) {
    return EXT3loaddata(ctx(), "", 1, disco(), EXT3obtener_inodo(ctx(), k, 1, disco())).size();
  }
  // Stores a bare content that leaves exactly r blocks free.
  void dejar_libres(long long r) {
    sueltos_.push_back(
        EXT3guardar(ctx(), std::string(64 * (libres() - r), 'r'), "file", 1, disco()));
    ASSERT_EQ(libres(), r);
  }
  // Adds a file to the root whose line brings the root's content to `total` characters.
  void raiz_hasta(std::size_t total) {
    while (largo(1) + 60 < total) {
      EXT3_crear_archivo(ctx(), std::string(50, 'a' + largo(1) % 26), "", 1, 1, disco());
    }
    std::size_t linea = total - largo(1);
    std::size_t cifras = std::to_string(siguiente_inodo()).size();
    EXT3_crear_archivo(ctx(), std::string(linea - 2 - cifras, 'p'), "", 1, 1, disco());
    ASSERT_EQ(largo(1), total);
  }
  bool crear(const char* nombre, bool carpeta, long long longitud) {
    return EXT3hay_espacio_crear(ctx(), 1, nombre, carpeta, longitud, 1, disco());
  }
};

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
  EXPECT_FALSE(crear("g", false, 65));
  EXPECT_EQ(d().bytes(), antes);
  EXT3_crear_archivo(ctx(), "g", "", 1, 1, disco());
  EXPECT_EQ(libres(), 0);
  EXPECT_EQ(sb().numero(Superbloque::siguiente_bloque_libre), 0);
  EXPECT_FALSE(crear("h", false, 0));
}

TEST_F(EspacioExt3, CrearCuentaLaContinuacionQueLaCarpetaGanaAlPasarDe256) {
  raiz_hasta(256);
  dejar_libres(2);
  EXPECT_TRUE(crear("g", false, 0));  // the file's block and the continuation's
  EXPECT_FALSE(crear("g", false, 65));
  EXT3_crear_archivo(ctx(), "g", "", 1, 1, disco());
  EXPECT_NE(inodo(1).numero(Inodo::i_Iblock), 0);
  EXPECT_EQ(libres(), 0);
}

TEST_F(EspacioExt3, EditarCuentaLoQueDevuelveElContenidoViejo) {
  EXT3_crear_archivo(ctx(), "f", std::string(300, 'f'), 1, 1, disco());  // inode 2
  dejar_libres(0);
  EXPECT_TRUE(EXT3hay_espacio_editar(ctx(), 2, 300, 1, disco()));
  EXPECT_TRUE(EXT3hay_espacio_editar(ctx(), 2, 320, 1, disco()));
  EXPECT_FALSE(EXT3hay_espacio_editar(ctx(), 2, 321, 1, disco()));
  EXT3editar(ctx(), std::string(320, 'g'), 2, 1, disco());
  EXPECT_EQ(largo(2), 320u);
}

TEST_F(EspacioExt3, RenombrarCuentaElCrecimientoDeLaCarpeta) {
  raiz_hasta(64);
  dejar_libres(0);
  std::string nombre = EXT3get_inodo_from_seleccion(ctx(), 3, 1, inodo(1), disco()).nombre;
  EXPECT_TRUE(
      EXT3hay_espacio_renombrar(ctx(), 1, nombre, std::string(nombre.size(), 'q'), 1, disco()));
  EXPECT_FALSE(EXT3hay_espacio_renombrar(ctx(), 1, nombre, nombre + "q", 1, disco()));
  EXPECT_TRUE(EXT3hay_espacio_renombrar(ctx(), 1, "ausente", "mucho_mas_largo", 1, disco()));
  EXPECT_TRUE(EXT3hay_espacio_renombrar(ctx(), 1, ".", "mucho_mas_largo", 1, disco()));
}

TEST_F(EspacioExt3, SinBloquesLibresGuardarEsUnFalloYNoEscribeNada) {
  dejar_libres(0);
  std::vector<unsigned char> antes = d().bytes();
  EXPECT_THROW(EXT3guardar(ctx(), "x", "file", 1, disco()), DiscoDanado);
  EXPECT_THROW(EXT3_crear_carpeta(ctx(), "c", 1, 1, disco()), DiscoDanado);
  EXPECT_EQ(d().bytes(), antes);
}

}  // namespace
}  // namespace tovarn::prueba
