// Folder maintenance: creating entries, a folder content growing and shrinking, the
// name checks.
#include <gtest/gtest.h>

#include "ext3/almacen.h"
#include "ext3_prueba.h"
#include "support/bitacora_prueba.h"

namespace tovarn::prueba {
namespace {

class CarpetasExt3 : public Ext3Prueba {
 protected:
  // The side is worked out from the virtual sel() at each call, so a derived fixture reuses these
  // helpers on the other partition.
  std::string contenido(long long k) { return ext3_contenido(ctx(), disco(), lado_de(sel()), k); }
  // The storage of folder k matches its length: block 2 past 64 characters, 3 past 128,
  // 4 past 192, a folder continuation past 256.
  void esperar_forma(long long k) {
    // The limits are strict: 64 characters still fit in one block and 65 need block 2; 256 fill
    // four blocks and 257 need the continuation.
    long long largo = static_cast<long long>(contenido(k).size());
    Inodo i = inodo(k);
    SCOPED_TRACE(largo);
    EXPECT_EQ(i.numero(Inodo::i_tam_archivo), largo);
    EXPECT_EQ(i.numero(Inodo::i_block2) != 0, largo > 64);
    EXPECT_EQ(i.numero(Inodo::i_block3) != 0, largo > 128);
    EXPECT_EQ(i.numero(Inodo::i_block4) != 0, largo > 192);
    long long cont = i.numero(Inodo::i_Iblock);
    EXPECT_EQ(cont != 0, largo > 256);
    if (cont != 0) {
      EXPECT_EQ(inodo(cont).texto(Inodo::i_tipo), "dir");
    }
  }
};

TEST_F(CarpetasExt3, CrearUnaCarpetaEnLaRaizLaApuntaConSuNumero) {
  // Planting old dates makes the update visible: adding an entry must renew i_date_mod and leave
  // i_ctime alone.
  Inodo raiz = inodo(1);
  raiz.poner(Inodo::i_date_mod, "01/01/01 00:00");
  raiz.poner(Inodo::i_ctime, "01/01/01 00:00");
  poner_inodo(1, raiz);

  ext3_crear_carpeta(ctx(), disco(), lado_de(sel()), 1, "a");
  EXPECT_EQ(contenido(1), ". 1\n.. 1\na 2\n");
  EXPECT_EQ(contenido(2), ". 2\n.. 1\n");
  EXPECT_EQ(inodo(2).texto(Inodo::i_tipo), "dir");
  EXPECT_EQ(inodo(1).texto(Inodo::i_date_mod), kFecha);
  EXPECT_EQ(inodo(1).texto(Inodo::i_ctime), "01/01/01 00:00");
  EXPECT_EQ(d().salida(), "");
}

TEST_F(CarpetasExt3, CrearUnArchivoEnUnaCarpetaAnadeSuLinea) {
  ext3_crear_carpeta(ctx(), disco(), lado_de(sel()), 1, "a");
  // Inode 1 is the root and 2 the new folder, so the file gets 3, the number its line must carry.
  ext3_crear_archivo(ctx(), disco(), lado_de(sel()), 2, "f", "hola");
  EXPECT_EQ(contenido(2), ". 2\n.. 1\nf 3\n");
  EXPECT_EQ(inodo(3).texto(Inodo::i_tipo), "file");
  EXPECT_EQ(inodo(3).numero(Inodo::i_tam_archivo), 4);
  EXPECT_EQ(contenido(3), "hola");
}

TEST_F(CarpetasExt3, UnaCarpetaCreceYMenguaBloqueABloqueSinCambiarSuPrimerBloque) {
  // Each entry line "nombre_de_archivo_NN K\n" adds 24 characters.
  std::vector<std::string> nombres;
  // Starting at 10 keeps the names equally long. The root begins with 9 characters, passes 64 at
  // the third file and 256 at the eleventh.
  for (int i = 10; i < 22; ++i) {
    nombres.push_back("nombre_de_archivo_" + std::to_string(i));
    // Both values must be read before the creation, which changes them. Even an empty file takes a
    // block, hence the + 1 below.
    long long siguiente = sb().numero(Superbloque::siguiente_bloque_libre);
    bool pasa_64 = contenido(1).size() <= 64;
    ext3_crear_archivo(ctx(), disco(), lado_de(sel()), 1, nombres.back(), "");
    // The file took the next free block; the folder's new block is the lowest after it.
    if (pasa_64 && contenido(1).size() > 64) {
      EXPECT_EQ(inodo(1).numero(Inodo::i_block2), siguiente + 1);
    }
    esperar_forma(1);
    EXPECT_EQ(inodo(1).numero(Inodo::i_block1), 1);
  }
  // Guards the second half: without reaching a continuation here, the removals would never
  // exercise giving one back.
  ASSERT_GT(contenido(1).size(), 256u);
  // Files go in reverse order of creation, so the folder passes back through the same lengths,
  // with its shape and the partition's consistency checked at each step.
  while (!nombres.empty()) {
    ext3_eliminar(ctx(), disco(), lado_de(sel()), 1, "file", nombres.back(), "dk://");
    nombres.pop_back();
    esperar_forma(1);
    EXPECT_TRUE(ext3_coherente(d().bytes(), inicio()));
  }
  EXPECT_EQ(contenido(1), ". 1\n.. 1\n");
  // Only the root's inode and block remain in use, so the files' blocks, the folder's extra blocks
  // and its continuation have all been returned.
  EXPECT_EQ(sb().numero(Superbloque::inodos_libres), 1455);
  EXPECT_EQ(sb().numero(Superbloque::bloques_libres), 1455);
}

TEST_F(CarpetasExt3, ActualizarDosVecesConLoMismoDejaLosMismosBytes) {
  ext3_crear_carpeta(ctx(), disco(), lado_de(sel()), 1, "a");
  // 13 + 300 + 3 = 316 characters, past 256, so the rewrite covers a folder that already has a
  // continuation. Writing the same text again must not move or reallocate anything.
  std::string largo = contenido(1) + std::string(300, 'x') + " 2\n";
  ext3_reescribir(ctx(), disco(), lado_de(sel()), 1, largo);
  std::vector<unsigned char> antes = d().bytes();
  ext3_reescribir(ctx(), disco(), lado_de(sel()), 1, largo);
  EXPECT_EQ(d().bytes(), antes);
  // Removes the long line, which names inode 2 a second time, leaving one entry for that folder.
  ext3_reescribir(ctx(), disco(), lado_de(sel()), 1, ". 1\n.. 1\na 2\n");
}

TEST_F(CarpetasExt3, ElNombreRepetidoSeComparaEnteroYAvisaConPausa) {
  ext3_crear_archivo(ctx(), disco(), lado_de(sel()), 1, "abc", "");
  struct {
    const char* nombre;
    int esperado;
  } casos[] = {{"ab", 0}, {"abcd", 0}, {"ABC", 0}, {"abc", 1}, {".", 1}, {"..", 1}};
  for (const auto& c : casos) {
    // The pause takes the newline and the x, so the next word is "resto"; taking just one
    // character would leave "x" to be read first.
    d().entrada("\nx\nresto");
    EXPECT_EQ(ext3_repetido(ctx(), disco(), Lado::kActiva, 1, c.nombre), c.esperado) << c.nombre;
    if (c.esperado == 1) {
      EXPECT_EQ(d().salida(),
                "*********\nEl nombre ya esta en uso!\n*********\nEnter para continuar\n");
      EXPECT_EQ(d().ctx().consola.leer_palabra(), "resto");  // two characters taken
    } else {
      EXPECT_EQ(d().salida(), "");
    }
  }
}

TEST_F(CarpetasExt3, ElNombreRepetidoEnUnArchivoDaCeroSinLeerNada) {
  // The content imitates a folder line for "f", so treating inode 2 as a folder would report a
  // repeated name.
  ext3_crear_archivo(ctx(), disco(), lado_de(sel()), 1, "f", "f 1\n");
  EXPECT_EQ(ext3_repetido(ctx(), disco(), Lado::kActiva, 2, "f"), 0);
  EXPECT_EQ(d().salida(), "");
}

TEST_F(CarpetasExt3, LaBusquedaPorNombreNuncaDaPuntoNiPuntoPunto) {
  ext3_crear_carpeta(ctx(), disco(), lado_de(sel()), 1, "a");
  ext3_crear_archivo(ctx(), disco(), lado_de(sel()), 1, "b", "");
  EXPECT_EQ(ext3_buscar(ctx(), disco(), lado_de(sel()), 1, "a"), 2);
  EXPECT_EQ(ext3_buscar(ctx(), disco(), lado_de(sel()), 1, "b"), 3);
  EXPECT_EQ(ext3_buscar(ctx(), disco(), lado_de(sel()), 1, "c"), std::nullopt);
  // Folder 2 does hold both dot lines, and the repeated-name check counts them, but this search
  // must skip them.
  EXPECT_EQ(ext3_buscar(ctx(), disco(), lado_de(sel()), 2, "."), std::nullopt);
  EXPECT_EQ(ext3_buscar(ctx(), disco(), lado_de(sel()), 2, ".."), std::nullopt);
  EXPECT_EQ(ext3_buscar(ctx(), disco(), lado_de(sel()), 3, "b"), std::nullopt);  // a file
}

// The same operations on the mirror: the EXT3 partition second, selector 0.
class CarpetasExt3Espejo : public CarpetasExt3 {
 protected:
  CarpetasExt3Espejo() : CarpetasExt3() { reiniciar_como_espejo(); }
  void reiniciar_como_espejo() {
    // The order has to be set before the reset that uses it. This runs from the derived
    // constructor, where a virtual call to sel() already gives 0; during the base constructor it
    // would not.
    orden_ = Orden::kFatExt3;
    reiniciar();
  }
  int sel() const override { return 0; }
};

TEST_F(CarpetasExt3Espejo, ElSelectorCeroTrabajaEnLaSegundaParticion) {
  // Keeps everything ahead of the EXT3 partition, the first partition included, so a write to the
  // wrong side shows up in the final comparison.
  std::vector<unsigned char> antes(d().bytes().begin(), d().bytes().begin() + inicio());
  ext3_crear_carpeta(ctx(), disco(), lado_de(sel()), 1, "a");
  EXPECT_EQ(contenido(1), ". 1\n.. 1\na 2\n");
  EXPECT_TRUE(std::equal(antes.begin(), antes.end(), d().bytes().begin()));
}

}  // namespace
}  // namespace tovarn::prueba
