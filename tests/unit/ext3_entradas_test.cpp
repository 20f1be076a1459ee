// Deleting and renaming entries of an EXT3 folder: messages, journal records, release.
#include <gtest/gtest.h>

#include "ext3/almacen.h"
#include "ext3_prueba.h"
#include "registros/log.h"
#include "support/bitacora_prueba.h"

namespace tovarn::prueba {
namespace {

class EntradasExt3 : public Ext3Prueba {
 protected:
  // Uses sel_de(orden) and not sel(): while this constructor runs, a virtual call does not reach
  // the override of a derived class.
  explicit EntradasExt3(Orden orden = Orden::kExt3Fat) : Ext3Prueba(orden) {
    poblar(sel_de(orden));
  }
  // The root holds folder a (2) with file x (3) and folder b (4) holding file y (5,
  // continued in 6), then file f (7) and file abc (8).
  void poblar(int s) {
    // The parents are literal inode numbers, so the order of these calls matters: each creation
    // takes the next free inode.
    ext3_crear_carpeta(ctx(), disco(), lado_de(s), 1, "a");
    ext3_crear_archivo(ctx(), disco(), lado_de(s), 2, "x", "equis");
    ext3_crear_carpeta(ctx(), disco(), lado_de(s), 2, "b");
    // 300 characters need a continuation, so this file takes inodes 5 and 6 and the next one gets
    // 7.
    ext3_crear_archivo(ctx(), disco(), lado_de(s), 4, "y", std::string(300, 'y'));
    ext3_crear_archivo(ctx(), disco(), lado_de(s), 1, "f", "efe");
    ext3_crear_archivo(ctx(), disco(), lado_de(s), 1, "abc", "");
    // Drops whatever the creations printed, so that a test compares just the messages of its own
    // operation.
    d().salida();
  }
  static int sel_de(Orden orden) { return orden == Orden::kExt3Fat ? 1 : 0; }

  std::string contenido(long long k) { return ext3_contenido(ctx(), disco(), lado_de(sel()), k); }
  Log log(long long k) { return registro_en<Log>(d().bytes(), layout().log(k)); }
  // The clock is fixed, so a folder just created already carries kFecha. An older date makes a
  // refreshed one visible.
  void envejecer(long long k) {
    Inodo i = inodo(k);
    i.poner(Inodo::i_date_mod, "01/01/01 00:00");
    poner_inodo(k, i);
  }
};

// The contents go before their folder: x, then y inside b, then b, and a last. Each entry gets its
// own message, with a path that starts at the deleted folder.
TEST_F(EntradasExt3, BorrarUnaCarpetaLiberaTodoLoDeDentroPorProfundidad) {
  long long libres_i = sb().numero(Superbloque::inodos_libres);
  long long libres_b = sb().numero(Superbloque::bloques_libres);
  ext3_eliminar(ctx(), disco(), lado_de(sel()), 1, "dir", "a", "dk://");
  EXPECT_EQ(d().salida(),
            "a/x .. eliminado\na/b/y .. eliminado\na/b/ .. eliminado\na/ .. eliminado\n"
            "Se elimino la carpeta correctamente\n");
  EXPECT_EQ(contenido(1), ". 1\n.. 1\nf 7\nabc 8\n");
  Log l = log(1);
  EXPECT_EQ(l.texto(Log::estado), "1");
  EXPECT_EQ(l.texto(Log::tipo_operacion), "Eliminar carpeta");
  EXPECT_EQ(l.texto(Log::es_carpeta), "1");
  EXPECT_EQ(l.texto(Log::path), "dk://");
  EXPECT_EQ(l.texto(Log::contenido), "Carpeta eliminada: a/");
  EXPECT_EQ(l.texto(Log::fecha_transaccion), kFecha);
  // The whole tree leaves one journal record, for the folder that was named, and not one for each
  // entry released.
  EXPECT_EQ(log(2).numero(Log::estado), 0);
  // One of the 1456 records is used. Filling the folders in poblar() had used none, which is why
  // this deletion is record 1.
  EXPECT_EQ(sb().numero(Superbloque::logs_libres), 1455);
  // a, x, b, y and y's continuation; a 1 + x 1 + b 1 + y 5 blocks.
  EXPECT_EQ(sb().numero(Superbloque::inodos_libres), libres_i + 5);
  EXPECT_EQ(sb().numero(Superbloque::bloques_libres), libres_b + 8);
  for (long long k : {2, 3, 4, 5}) EXPECT_EQ(bit_inodo(k), 0) << k;
}

TEST_F(EntradasExt3, BorrarUnArchivoLoAnunciaYLoAnotaEnLaBitacora) {
  ext3_eliminar(ctx(), disco(), lado_de(sel()), 1, "file", "f", "dk://");
  EXPECT_EQ(d().salida(), "f .. eliminado\nSe elimino el archivo correctamente\n");
  EXPECT_EQ(contenido(1), ". 1\n.. 1\na 2\nabc 8\n");
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "Eliminar archivo");
  EXPECT_EQ(log(1).texto(Log::es_carpeta), "0");
  EXPECT_EQ(log(1).texto(Log::contenido), "Archivo eliminado: f");
  EXPECT_EQ(bit_inodo(7), 0);
}

// The name is looked up first and its kind checked afterwards, so a wrong kind and a missing name
// have different messages. The lines "." and ".." exist in the content but are answered as
// missing, which keeps a folder from being deleted through them.
TEST_F(EntradasExt3, LoQueNoSeBorraSoloAvisaYRefrescaLaFechaDeLaCarpeta) {
  struct {
    bool carpeta;
    const char* nombre;
    const char* mensaje;
  } casos[] = {
      {true, "x", "La seleccion es un archivo, ERROR!\n"},
      {false, "b", "La seleccion es una carpeta, ERROR!\n"},
      {true, "zz", "Directorio no existe\n"},
      {false, "zz", "Archivo no existe\n"},
      {false, "ab", "Archivo no existe\n"},
      {true, ".", "Directorio no existe\n"},
      {true, "..", "Directorio no existe\n"},
      {false, ".", "Archivo no existe\n"},
      {false, "..", "Archivo no existe\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    envejecer(2);
    std::string antes = contenido(2);
    // A copy of everything from the inode bitmap up to the first inode. bitmap_inodos() is an
    // offset in the image, while rel_inodos() counts from the start of the partition and needs
    // inicio() added.
    std::vector<unsigned char> mapas(d().bytes().begin() + layout().bitmap_inodos(),
                                     d().bytes().begin() + layout().rel_inodos() + inicio());
    if (c.carpeta) {
      ext3_eliminar(ctx(), disco(), lado_de(sel()), 2, "dir", c.nombre, "dk://a/");
    } else {
      ext3_eliminar(ctx(), disco(), lado_de(sel()), 2, "file", c.nombre, "dk://a/");
    }
    EXPECT_EQ(d().salida(), c.mensaje);
    EXPECT_EQ(contenido(2), antes);
    EXPECT_EQ(inodo(2).texto(Inodo::i_date_mod), kFecha);
    EXPECT_TRUE(
        std::equal(mapas.begin(), mapas.end(), d().bytes().begin() + layout().bitmap_inodos()));
  }
  // None of the refused deletions reaches the journal, although each one did write the folder's
  // date.
  EXPECT_EQ(log(1).numero(Log::estado), 0);
}

TEST_F(EntradasExt3, LaCarpetaSinLaEntradaReescribeCadaLineaComoSeLee) {
  // Lines kept as they stand, and the odd ones rebuilt as "name rest\n", around the
  // line taken out or with none taken out.
  struct {
    // A line without a number gains a space ("solo" becomes "solo \n"), an empty line becomes "
    // \n", and a last line without a newline gets one. Lines that already have a name, a space and
    // a newline keep even a double space.
    const char* contenido;
    const char* nombre;
    const char* esperado;
  } casos[] = {
      {". 1\n.. 1\nabc 8\n", "zz", ". 1\n.. 1\nabc 8\n"},
      {". 1\n.. 1\nsolo\nabc 8", "zz", ". 1\n.. 1\nsolo \nabc 8\n"},
      {". 1\n\n.. 1\nabc  8\nq \n", "zz", ". 1\n \n.. 1\nabc  8\nq \n"},
      {". 1\n.. 1\nf 7\nsolo\nabc 8", "f", ". 1\n.. 1\nsolo \nabc 8\n"},
      {". 1\n.. 1\nabc 8\nf 7", "f", ". 1\n.. 1\nabc 8\n"},
      {"f 7\n. 1\nsolo", "f", ". 1\nsolo \n"},
  };
  coherencia_ = false;  // the contents written are no folder's
  for (const auto& c : casos) {
    SCOPED_TRACE(c.contenido);
    // Puts the raw text straight into the root, which allows lines that the normal creation of
    // entries would not produce.
    ext3_reescribir(ctx(), disco(), lado(), 1, c.contenido);
    ext3_eliminar(ctx(), disco(), lado(), 1, "file", c.nombre, "dk://");
    EXPECT_EQ(contenido(1), c.esperado);
    // Inode 7 is released just in the cases that name f; with "zz" the folder is rewritten and
    // nothing is freed. The string_view makes this a comparison of text and not of pointers.
    EXPECT_EQ(bit_inodo(7), std::string_view(c.nombre) == "f" ? 0 : 1);
    // The raw root no longer names the inodes in use, so the next case needs a fresh image with
    // the same tree and numbers.
    reiniciar();
    poblar(sel());
  }
}

TEST_F(EntradasExt3, RenombrarCambiaLaLineaEnSuSitioYConservaElInodo) {
  Inodo antes = inodo(7);
  ext3_renombrar(ctx(), disco(), lado_de(sel()), 1, "f", "g", "dk://f");
  EXPECT_EQ(d().salida(), "Se renombro el archivo correctamente\n");
  EXPECT_EQ(contenido(1), ". 1\n.. 1\na 2\ng 7\nabc 8\n");
  // The name lives in the folder's line alone, so the file's inode stays identical to the byte,
  // dates included.
  EXPECT_EQ(inodo(7).bytes, antes.bytes);
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "Renombrar archivo");
  EXPECT_EQ(log(1).texto(Log::es_carpeta), "0");
  EXPECT_EQ(log(1).texto(Log::path), "dk://f");
  EXPECT_EQ(log(1).texto(Log::contenido), "nuevo nombre: g");
}

// Unlike a deletion, a rename accepts files only, so naming folder a is refused. The content stays
// as it was and no journal record is written.
TEST_F(EntradasExt3, RenombrarUnaCarpetaUnPuntoOUnNombreAusenteNoCambiaNada) {
  struct {
    const char* viejo;
    const char* mensaje;
  } casos[] = {{"a", "La seleccion es una carpeta, ERROR!\n"},
               {"zz", "Archivo no existe\n"},
               {".", "Archivo no existe\n"},
               {"..", "Archivo no existe\n"}};
  for (const auto& c : casos) {
    ext3_renombrar(ctx(), disco(), lado_de(sel()), 1, c.viejo, "nuevo", "dk://");
    EXPECT_EQ(d().salida(), c.mensaje) << c.viejo;
    EXPECT_EQ(contenido(1), ". 1\n.. 1\na 2\nf 7\nabc 8\n");
  }
  EXPECT_EQ(log(1).numero(Log::estado), 0);
}

TEST_F(EntradasExt3, RenombrarAUnNombreMasLargoHaceCrecerLaCarpeta) {
  // The lines before it take 17 characters and the new one 51 + 3, so the root goes from 23 to 71
  // and passes the 64 of its first block.
  std::string largo(51, 'n');
  ext3_renombrar(ctx(), disco(), lado_de(sel()), 1, "abc", largo, "dk://abc");
  EXPECT_EQ(contenido(1), ". 1\n.. 1\na 2\nf 7\n" + largo + " 8\n");
  EXPECT_NE(inodo(1).numero(Inodo::i_block2), 0);
}

// The same tree on a disk whose EXT3 partition is number 0. sel() has to agree with sel_de(),
// which tells the base constructor where to create the tree.
class EntradasExt3Espejo : public EntradasExt3 {
 protected:
  EntradasExt3Espejo() : EntradasExt3(Orden::kFatExt3) {}
  int sel() const override { return 0; }
};

TEST_F(EntradasExt3Espejo, EnElEspejoTodoEsSilenciosoYSeAnotaComoCopia) {
  ext3_eliminar(ctx(), disco(), lado_de(sel()), 1, "dir", "a", "dk://");
  // A deletion that finds nothing is silent here too and leaves no record, so the four calls fill
  // three journal records.
  ext3_eliminar(ctx(), disco(), lado_de(sel()), 1, "file", "zz", "dk://");
  ext3_renombrar(ctx(), disco(), lado_de(sel()), 1, "f", "g", "dk://f");
  ext3_eliminar(ctx(), disco(), lado_de(sel()), 1, "file", "abc", "dk://");
  EXPECT_EQ(d().salida(), "");
  EXPECT_EQ(contenido(1), ". 1\n.. 1\ng 7\n");
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "COPIA:Eliminar carpeta");
  EXPECT_EQ(log(2).texto(Log::tipo_operacion), "COPIA:Renombrar archivo");
  EXPECT_EQ(log(3).texto(Log::tipo_operacion), "COPIA:Eliminar archivo");
  EXPECT_EQ(log(4).numero(Log::estado), 0);
}

}  // namespace
}  // namespace tovarn::prueba
