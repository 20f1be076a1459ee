// Storing, reading back, replacing and releasing EXT3 contents, and showing records.
#include <gtest/gtest.h>

#include "ext3/cadena.h"
#include "ext3/escritura.h"
#include "ext3_prueba.h"
#include "menus/ext3_mostrar.h"
#include "support/bitacora_prueba.h"

namespace tovarn::prueba {
namespace {

// A text of n characters in which every position differs from its neighbours.
std::string texto_de(std::size_t n) {
  // Codes step by 7 modulo 58 and so stay between 'A' and 'z'. The pattern repeats after 58
  // characters, which does not divide 64, so neighbouring blocks differ: the first starts with
  // 'A', the second (i = 64, 448 % 58 = 42) with 'k'. Two blocks read back in the wrong order
  // would therefore fail a comparison.
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('A' + (i * 7) % 58);
  return s;
}

class ContenidoExt3 : public Ext3Prueba {
 protected:
  std::string leer(long long k) { return ext3_contenido(ctx(), disco(), lado_de(sel()), k); }
  long long guardar(const std::string& texto) {
    long long k = ext3_guardar_suelto(ctx(), disco(), lado_de(sel()), texto, "file");
    // No folder line leads to a loose content, so its inode is recorded here for the consistency
    // check, which takes the list of such inodes.
    sueltos_.push_back(k);
    return k;
  }
  std::vector<long long> bloques_de(long long k) {
    std::vector<long long> v;
    // One number per block field of this inode alone, 0 where the field is unused; blocks held by
    // a continuation need a second call with its inode.
    for (const Campo& c : Inodo::kBloques) v.push_back(inodo(k).numero(c));
    return v;
  }
};

// Each inode holds four blocks of 64 characters, so 256 is the last length that fits without a
// continuation and 257 is the first that needs one.
TEST_F(ContenidoExt3, CadaLongitudOcupaLosBloquesEInodosQueLeTocan) {
  struct Caso {
    std::size_t largo;
    // Counts the blocks the text fills over the whole chain, so 300 gives 5 although the first
    // inode names four. An empty text gives 0 and yet holds block 2.
    long long asig;
    std::vector<long long> bloques;
    long long continuacion;
  } casos[] = {
      {0, 0, {2, 0, 0, 0}, 0},   {64, 1, {2, 0, 0, 0}, 0},  {65, 2, {2, 3, 0, 0}, 0},
      {256, 4, {2, 3, 4, 5}, 0}, {257, 5, {2, 3, 4, 5}, 3}, {300, 5, {2, 3, 4, 5}, 3},
  };
  for (const Caso& c : casos) {
    // The expected numbers are absolute (inode 2, blocks from 2), so every case has to start from
    // an image with nothing stored.
    reiniciar();
    SCOPED_TRACE(c.largo);
    std::string texto = texto_de(c.largo);
    ASSERT_EQ(ext3_guardar_suelto(ctx(), disco(), lado_de(sel()), texto, "file"), 2);
    // Assigned rather than appended, because the inodes of the previous case went with the old
    // image. The continuation is left out: only the first inode of a content is listed.
    sueltos_ = {2};
    EXPECT_EQ(leer(2), texto);
    Inodo i = inodo(2);
    EXPECT_EQ(i.texto(Inodo::i_tipo), "file");
    EXPECT_EQ(i.numero(Inodo::i_tam_archivo), static_cast<long long>(c.largo));
    EXPECT_EQ(i.numero(Inodo::i_asig_bloques), c.asig);
    EXPECT_EQ(bloques_de(2), c.bloques);
    EXPECT_EQ(i.numero(Inodo::i_Iblock), c.continuacion);
    EXPECT_EQ(bloque(2).texto(Bloque::estado), "1");
    if (c.largo == 64) {
      EXPECT_EQ(bloque(2).texto(Bloque::data), texto);  // fills the field, no terminator
    }
    if (c.continuacion != 0) {
      Inodo cont = inodo(3);
      EXPECT_EQ(cont.texto(Inodo::i_tipo), "file");
      // The first inode records the full length and the continuation just what is left from there
      // on: 1 for 257, 44 for 300.
      EXPECT_EQ(cont.numero(Inodo::i_tam_archivo), static_cast<long long>(c.largo) - 256);
      EXPECT_EQ(bloques_de(3), (std::vector<long long>{6, 0, 0, 0}));
      EXPECT_EQ(bloque(6).texto(Bloque::data), texto.substr(256));
    }
    EXPECT_TRUE(ext3_coherente(d().bytes(), inicio(), sueltos_));
  }
}

TEST_F(ContenidoExt3, UnArchivoDe100CaracteresTomaElInodo2YLosBloques2Y3) {
  EXPECT_EQ(guardar(texto_de(100)), 2);
  EXPECT_EQ(bloques_de(2), (std::vector<long long>{2, 3, 0, 0}));
  Superbloque s = sb();
  EXPECT_EQ(s.numero(Superbloque::siguiente_inodo_libre), 3);
  EXPECT_EQ(s.numero(Superbloque::siguiente_bloque_libre), 4);
  // A new partition has 1455 free of each, the root holding one. This file takes one inode and,
  // for 100 characters, two blocks.
  EXPECT_EQ(s.numero(Superbloque::inodos_libres), 1454);
  EXPECT_EQ(s.numero(Superbloque::bloques_libres), 1453);
  EXPECT_EQ(inodo(2).texto(Inodo::i_date_mod), kFecha);
  EXPECT_EQ(inodo(2).texto(Inodo::i_ctime), kFecha);
  EXPECT_EQ(inodo(2).texto(Inodo::i_time_last_access), kFechaNula);
}

TEST_F(ContenidoExt3, GuardarLiberarYGuardarReusaLosMismosNumeros) {
  // Stored without guardar(), which would leave k in sueltos_ after its release; the second store
  // below does go through it.
  long long k = ext3_guardar_suelto(ctx(), disco(), lado_de(sel()), texto_de(300), "file");
  ext3_liberar(ctx(), disco(), lado_de(sel()), k);
  EXPECT_TRUE(ext3_coherente(d().bytes(), inicio()));
  EXPECT_EQ(d().salida(), "");
  // The sum is 0 when all four are free: both inodes of the chain, the first block and the block
  // of the continuation.
  EXPECT_EQ(bit_inodo(2) + bit_inodo(3) + bit_bloque(2) + bit_bloque(6), 0);
  EXPECT_EQ(guardar(texto_de(300)), k);
  EXPECT_EQ(bloques_de(2), (std::vector<long long>{2, 3, 4, 5}));
  EXPECT_EQ(inodo(2).numero(Inodo::i_Iblock), 3);
}

TEST_F(ContenidoExt3, EditarDe300A10ConservaInodoYPrimerBloqueYLiberaElResto) {
  long long k = guardar(texto_de(300));
  ext3_editar(ctx(), disco(), lado_de(sel()), k, "diez chars");
  EXPECT_EQ(leer(k), "diez chars");
  EXPECT_EQ(bloques_de(k), (std::vector<long long>{2, 0, 0, 0}));
  EXPECT_EQ(inodo(k).numero(Inodo::i_Iblock), 0);
  EXPECT_EQ(inodo(k).numero(Inodo::i_tam_archivo), 10);
  EXPECT_EQ(inodo(k).numero(Inodo::i_asig_bloques), 1);
  // Blocks 3 to 5 belonged to the first inode and 6 to the continuation, so the release has to
  // follow the whole chain.
  for (long long b : {3, 4, 5, 6}) EXPECT_EQ(bit_bloque(b), 0) << b;
  EXPECT_EQ(bit_inodo(3), 0);
  EXPECT_EQ(inodo(3).texto(Inodo::i_tipo), "");  // the continuation in the free form
  EXPECT_EQ(inodo(3).numero(Inodo::i_block1), 0);
}

TEST_F(ContenidoExt3, EditarHaciaMasLargoTomaBloquesYContinuacionNuevos) {
  long long k = guardar("corto");
  // Sits between the first content and the free space, so growing the first one cannot simply use
  // the next numbers: it keeps block 2 and goes on at 4, with inode 4 as continuation.
  long long otro = guardar("otro");  // inode 3, block 3
  std::string largo = texto_de(300);
  ext3_editar(ctx(), disco(), lado_de(sel()), k, largo);
  EXPECT_EQ(leer(k), largo);
  EXPECT_EQ(bloques_de(k), (std::vector<long long>{2, 4, 5, 6}));
  EXPECT_EQ(inodo(k).numero(Inodo::i_Iblock), 4);
  EXPECT_EQ(leer(otro), "otro");
}

TEST_F(ContenidoExt3, LaLecturaConMuestraEnseñaCadaBloqueYLaContinuacion) {
  std::string texto = texto_de(257);
  long long k = guardar(texto);
  // Reading the output also empties it, so the comparison below sees the display alone.
  d().salida();
  {
    DiscoAbierto abierto = abrir();
    ParticionExt3 p(abierto, lado());
    EXPECT_EQ(mostrar_cadena(p, p.inodo(k), visor_en_consola(ctx().consola)), texto);
  }
  std::string esperado;
  auto bloque_visto = [&](int id, const std::string& data) {
    esperado += "\n'\\n' representado por '/#'\nbloque.id=" + std::to_string(id) +
                "\nbloque.estado=1\nbloque.data='" + data + "'\n\n";
  };
  // The four full blocks come first, each with its own slice of 64 characters.
  for (int b = 0; b < 4; ++b) bloque_visto(b + 2, texto.substr(b * 64, 64));
  // The continuation's inode is shown between block 5 and block 6. The first inode is not shown,
  // as the caller already has it.
  esperado +=
      "\nnodo.id=3\nnodo.i_tipo=file\nnodo.i_date_mod=05/03/13 14:07\ninodo.i_tam_archivo=1\n"
      "inodo.i_asig_bloques=1\ninodo.i_time_last_access=00/00/0000 00:00\n"
      "inodo.i_ctime=05/03/13 14:07\ninodo.i_block1=6\ninodo.i_block2=0\ninodo.i_block3=0\n"
      "inodo.i_block4=0\ninodo.i_Iblock=0\n\n";
  bloque_visto(6, texto.substr(256));
  EXPECT_EQ(d().salida(), esperado);
}

TEST_F(ContenidoExt3, UnBloqueMuestraSusSaltosComoBarraAlmohadillaYUnoLibreSinDatos) {
  Bloque b;
  b.poner(Bloque::data, "a\nb");
  b.poner(Bloque::estado, "1");
  EXT3_bloque_mostrar_informacion(ctx().consola, 7, b);
  EXPECT_EQ(d().salida(),
            "\n'\\n' representado por '/#'\nbloque.id=7\nbloque.estado=1\nbloque.data='a/#b'\n\n");
  Bloque libre;
  // Old text stays in the record of a free block, but the display leaves it out and ends with one
  // newline fewer than for a block in use.
  libre.poner(Bloque::data, "resto viejo");
  libre.poner(Bloque::estado, "0");
  EXT3_bloque_mostrar_informacion(ctx().consola, 9, libre);
  EXPECT_EQ(d().salida(),
            "\n'\\n' representado por '/#'\nbloque.id=9\nbloque.estado=0\nbloque.data=''\n");
}

}  // namespace
}  // namespace tovarn::prueba
