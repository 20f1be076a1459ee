// The read-only walks: recursive listing, search by name and kind, path trace.
#include <gtest/gtest.h>

#include "ext3/recorridos.h"
#include "ext3_prueba.h"
#include "menus/ext3_mostrar.h"

namespace tovarn::prueba {
namespace {

// Nothing here writes to the tree after it is built, so expected texts depend on inode numbers and
// on the captured output. Taking d().salida() also empties it: in the listing test a second call
// that printed nothing yields "". Each check therefore sees only what was printed since the
// previous one.
class RecorridosExt3 : public Ext3Prueba {
 protected:
  // The root holds folder a (2) with file x (3) and folder b (4) holding file y (5),
  // then file f (6).
  void arbol() {
    // The order matters: each new entry takes the lowest free inode, and the parents 2 and 4 below
    // are written as literals that rely on it.
    ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 1, "a");
    ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 2, "x", "equis");
    ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 2, "b");
    ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 4, "y", "ye");
    ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, "f", "efe");
  }
  // The kind is 1 for folders and 0 for files. The final 1 passed to the search turns printing on,
  // and the result 1 confirms that the starting inode is a folder.
  std::string buscar(long long carpeta, const std::string& ruta, const char* nombre, int tipo) {
    EXPECT_EQ(ext3_buscar_en_arbol(ctx(), disco(), ruta, carpeta, nombre, tipo, 1), 1);
    return d().salida();
  }
  // What showing inode k and its blocks prints.
  std::string visto(long long k) {
    Inodo i = inodo(k);
    EXT3_inodo_mostrar_informacion(ctx().consola, i);
    // Blocks are filled from the first field on, so a zero ends the list. A continuation inode is
    // not followed.
    for (const Campo& c : Inodo::kBloques) {
      long long b = i.numero(c);
      if (b == 0) break;
      EXT3_bloque_mostrar_informacion(ctx().consola, b, bloque(b));
    }
    return d().salida();
  }
};

TEST_F(RecorridosExt3, ListarUnaRaizRecienFormateadaDaPuntoYPuntoPunto) {
  ext3_listar(ctx(), disco(), "dk://", 1);
  EXPECT_EQ(d().salida(), "dk://.\ndk://..\n");
}

TEST_F(RecorridosExt3, ListarRecorreElArbolEnPreorden) {
  arbol();
  ext3_listar(ctx(), disco(), "dk://", 1);
  EXPECT_EQ(d().salida(),
            "dk://.\ndk://..\ndk://a\ndk://a/.\ndk://a/..\ndk://a/x\ndk://a/b\ndk://a/b/.\n"
            "dk://a/b/..\ndk://a/b/y\ndk://f\n");
  // Inode 6 is the file f, and listing from a file prints nothing.
  ext3_listar(ctx(), disco(), "dk://f", 6);
  EXPECT_EQ(d().salida(), "");
}

TEST_F(RecorridosExt3, BuscarComparaElNombreEnteroYSoloElTipoPedido) {
  // These names contain "ab", share its start or are its start, so a prefix or substring match
  // would print extra lines.
  for (const char* n : {"a", "abc", "xab"})
    ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, n, "");
  ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 1, "ab");
  EXPECT_EQ(buscar(1, "dk://", "ab", 1), "dk://ab\n");
  EXPECT_EQ(buscar(1, "dk://", "ab", 0), "");
  EXPECT_EQ(buscar(1, "dk://", "abc", 0), "dk://abc\n");
  EXPECT_EQ(buscar(1, "dk://", "abc", 1), "");
}

TEST_F(RecorridosExt3, BuscarRecorreSoloElSubarbolYPuntoNombraCadaCarpeta) {
  arbol();
  ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, "y", "");
  EXPECT_EQ(buscar(1, "dk://", "y", 0), "dk://a/b/y\ndk://y\n");
  // The printed paths are built on the route passed in, so it must match the starting folder; the
  // y in the root lies outside.
  EXPECT_EQ(buscar(2, "dk://a/", "y", 0), "dk://a/b/y\n");
  EXPECT_EQ(buscar(1, "dk://", ".", 1), "dk://.\ndk://a/.\ndk://a/b/.\n");
  EXPECT_EQ(buscar(1, "dk://", "..", 0), "");
}

TEST_F(RecorridosExt3, LaSondaDeTipoNoImprimeYDiceSiEsCarpeta) {
  arbol();
  EXPECT_EQ(ext3_buscar_en_arbol(ctx(), disco(), "dk://", 2, "x", 0, 0), 1);
  // Inode 3 is a file, so the answer is 0 and nothing is printed even with printing on.
  EXPECT_EQ(ext3_buscar_en_arbol(ctx(), disco(), "dk://", 3, "x", 0, 1), 0);
  EXPECT_EQ(d().salida(), "");
}

TEST_F(RecorridosExt3, LaTrazaMuestraCadaPasoDelCamino) {
  ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 1, "docs");
  ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 2, "notas", "linea uno\nlinea dos");
  std::string raiz = visto(1);
  std::string docs = visto(2);
  std::string notas = visto(3);
  std::string completo =
      raiz + "::::Encontrado!\ndk://docs\n" + docs + "::::Encontrado!\ndk://docs/notas\n" + notas;
  struct {
    const char* camino;
    std::string esperado;
  } casos[] = {
      {"docs/notas", completo},
      {"docs/", raiz + "::::Encontrado!\ndk://docs\n" + docs},
      {"docs", raiz + "::::Encontrado!\ndk://docs\n" + docs},
      {"/docs", raiz},
      {"nada/notas", raiz},
      {"", raiz},
      {".", raiz + "::::Encontrado!\ndk://.\n"},
      {"../docs", raiz + "::::Encontrado!\ndk://..\n"},
  };
  // A trailing slash adds no step, a leading one makes an empty first name that matches nothing,
  // and "." or ".." ends the trace once found.
  for (const auto& c : casos) {
    ext3_trazar(ctx(), disco(), "dk://", 1, c.camino);
    EXPECT_EQ(d().salida(), c.esperado) << c.camino;
  }
}

TEST_F(RecorridosExt3, LaTrazaDeUnArchivoMuestraSusBloquesYSuContinuacion) {
  // The 260 characters do not fit in inode 2, so the rest goes to inode 3 and block 6.
  ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, "largo", std::string(260, 'l'));
  std::string esperado = visto(2);
  EXT3_inodo_mostrar_informacion(ctx().consola, inodo(3));
  EXT3_bloque_mostrar_informacion(ctx().consola, 6, bloque(6));
  esperado += d().salida();
  // The start is already a file, so the remaining path "x" is not looked up.
  ext3_trazar(ctx(), disco(), "dk://largo", 2, "x");
  EXPECT_EQ(d().salida(), esperado);
}

}  // namespace
}  // namespace tovarn::prueba
