// FAT entry operations: creation, record order, name checks, deletion, renaming, lookups.
#include <gtest/gtest.h>

#include "fat/almacen.h"
#include "registros/log.h"
#include "support/fat_pasos_prueba.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

class EntradasFat : public FatPrueba {
 protected:
  // Decodes journal record k straight from the image bytes, not through the code under test.
  Log log(long long k) { return registro_en<Log>(bytes(), l.log(k)); }
  // The entries of folder (nivel, padre) in record order, read from the image.
  std::vector<std::string> nombres(long long nivel, const std::string& padre) {
    std::vector<std::string> v;
    // Walks the whole table, so the result follows record numbers and not the order of creation. A
    // parent is matched by name and depth alone, as entries store no link to a parent record.
    for (long long k = 1; k <= l.n; ++k) {
      Tabla t = tabla(k);
      if (t.es(Tabla::estado, "1") && t.numero(Tabla::nivel) == nivel &&
          t.es(Tabla::padre, padre)) {
        v.push_back(t.texto(Tabla::nombre));
      }
    }
    return v;
  }
  int repetido(long long nivel, const std::string& padre, const std::string& nombre) {
    // The input is prepared first because a name in use prints "Enter para continuar" and waits
    // for the reader.
    entrada("\n\n");
    return fat_repetido(ctx(), disco(), nivel, padre, nombre);
  }
};

TEST_F(EntradasFat, UnaCarpetaNuevaArribaOcupaLaTabla1) {
  carpeta("docs");
  Tabla t = tabla(1);
  // Built field by field and compared as a whole record, so stray bytes in other fields would show
  // too. A folder has no content: its first block is -1 and the count of data records in use stays
  // at 0.
  Tabla esperada;
  esperada.poner(Tabla::estado, "1");
  esperada.poner(Tabla::nombre, "docs");
  esperada.poner(Tabla::tipo, "dir");
  esperada.poner(Tabla::padre, "");
  esperada.poner(Tabla::primer_bloque, "-1");
  esperada.poner(Tabla::nivel, "1");
  esperada.poner(Tabla::fecha_creacion, "05/03/13 14:07");
  esperada.poner(Tabla::fecha_modificacion, "05/03/13 14:07");
  EXPECT_EQ(t, esperada);
  EXPECT_EQ(boot().numero(Boot::siguiente_tabla_libre), 2);
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 1);
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 0);
  EXPECT_EQ(salida(), "");
}

TEST_F(EntradasFat, UnArchivoEnUnaCarpetaNombraSuPrimerBloque) {
  // The folder takes table record 1 and no data record, so the file gets table record 2 but data
  // record 1.
  carpeta("docs");
  archivo("a", "hola", 2, "docs");
  Tabla t = tabla(2);
  EXPECT_EQ(t.texto(Tabla::tipo), "file");
  EXPECT_EQ(t.texto(Tabla::padre), "docs");
  EXPECT_EQ(t.texto(Tabla::nivel), "2");
  EXPECT_EQ(t.texto(Tabla::primer_bloque), "1");
  EXPECT_EQ(datos(1).texto(Datos::data), "hola");
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 2);
}

TEST_F(EntradasFat, UnRegistroLiberadoSeReusaPrimeroYLaListaSigueElOrdenDeRegistros) {
  // The folders take records 1, 2 and 3. Deleting a frees 1, d moves into it and is therefore
  // listed before b and c, and the next free record is 4 again.
  for (const char* n : {"a", "b", "c"}) carpeta(n);
  fat_eliminar(ctx(), disco(), Lado::kActiva, "a", 1, "", true, "dk://");
  carpeta("d");
  EXPECT_EQ(tabla(1).texto(Tabla::nombre), "d");
  EXPECT_EQ(nombres(1, ""), (std::vector<std::string>{"d", "b", "c"}));
  EXPECT_EQ(boot().numero(Boot::siguiente_tabla_libre), 4);
}

TEST_F(EntradasFat, ElNombreEnUsoSeRechazaSeaCarpetaOArchivo) {
  carpeta("x");
  archivo("y", "hola");
  carpeta("z", 2, "x");
  const std::string en_uso = "*********\nEl nombre ya esta en uso!\n*********\n";
  // A name clashes just with entries of the same parent and depth, whatever their type. "." and
  // ".." are refused although no entry holds them, and a folder may hold an entry with its own
  // name.
  struct Caso {
    long long nivel;
    const char* padre;
    const char* nombre;
    int esperado;
  } casos[] = {
      {1, "", "x", 1},  // a file named like a folder
      {1, "", "y", 1},  // a folder named like a file
      {1, "", ".", 1},  {1, "", "..", 1},
      {2, "x", ".", 1}, {1, "", "z", 0},  // the same name in another folder is free
      {2, "x", "x", 0}, {1, "", "X", 0},  // names are compared exactly
  };
  for (const auto& c : casos) {
    EXPECT_EQ(repetido(c.nivel, c.padre, c.nombre), c.esperado) << c.nombre;
    EXPECT_EQ(salida(), c.esperado == 1 ? en_uso + "Enter para continuar\n" : "") << c.nombre;
  }
}

TEST_F(EntradasFat, EliminarUnaCarpetaAvisaPrimeroLoDeDentroYLaCarpetaAlFinal) {
  // The table records are docs 1, a 2, sub 3, b 4 and fuera 5. The 60 characters of a take data
  // records 1 and 2, b takes 3 and fuera 4, so one table record and one data record must remain in
  // use.
  carpeta("docs");
  archivo("a", contenido(60), 2, "docs");
  carpeta("sub", 2, "docs");
  archivo("b", "hola", 3, "sub");
  archivo("fuera", "queda");
  salida();
  fat_eliminar(ctx(), disco(), Lado::kActiva, "docs", 1, "", true, "dk://");
  // Contents come before the folder that holds them, in record order, with paths that start at the
  // deleted folder.
  EXPECT_EQ(salida(),
            "docs/a .. eliminado\ndocs/sub/b .. eliminado\ndocs/sub/ .. eliminado\n"
            "docs/ .. eliminado\nSe elimino la carpeta correctamente\n");
  EXPECT_EQ(nombres(1, ""), std::vector<std::string>{"fuera"});
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 1);
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 1);
  EXPECT_EQ(fat_contenido(ctx(), disco(), Lado::kActiva, tabla(5).numero(Tabla::primer_bloque)),
            "queda");
  // The whole deletion leaves one journal record, for the folder that was named, and none for the
  // entries inside it. It is the first record, as the creations above write none.
  Log r = log(1);
  EXPECT_EQ(r.texto(Log::tipo_operacion), "Eliminar carpeta");
  EXPECT_EQ(r.texto(Log::es_carpeta), "1");
  EXPECT_EQ(r.texto(Log::path), "dk://");
  EXPECT_EQ(r.texto(Log::contenido), "Carpeta eliminada: docs/");
  EXPECT_EQ(boot().numero(Boot::siguiente_log_libre), 2);
}

TEST_F(EntradasFat, DosCarpetasDeUnNombreEnUnNivelCompartenSusEntradas) {
  carpeta("p1");
  carpeta("p2");
  // Both folders called s are at depth 2, and their children store just the parent name "s" and
  // depth 3. The file f therefore belongs to both, though it is created once.
  carpeta("s", 2, "p1");
  carpeta("s", 2, "p2");
  archivo("f", "hola", 3, "s");
  EXPECT_EQ(nombres(3, "s"), std::vector<std::string>{"f"});
  EXPECT_TRUE(fat_existe_carpeta_nivel(ctx(), disco(), Lado::kActiva, "s", 2));
  salida();
  // Deleting the s of p2 takes f with it. The s of p1 keeps its own entry, since its parent
  // differs, but is left empty.
  fat_eliminar(ctx(), disco(), Lado::kActiva, "s", 2, "p2", true, "dk://p2/");
  EXPECT_EQ(salida(), "s/f .. eliminado\ns/ .. eliminado\nSe elimino la carpeta correctamente\n");
  EXPECT_EQ(nombres(2, "p1"), std::vector<std::string>{"s"});
  EXPECT_TRUE(nombres(3, "s").empty());
}

TEST_F(EntradasFat, UnaCarpetaConDosHijasDeUnNombreLasSueltaUnaVez) {
  carpeta("x");
  // Both folders c claim the same f. The deletion must free f once, at the first c, and still
  // remove both folder entries; freeing it twice would upset the counters checked below.
  carpeta("c", 2, "x");
  carpeta("c", 2, "x");
  archivo("f", "hola", 3, "c");
  salida();
  fat_eliminar(ctx(), disco(), Lado::kActiva, "x", 1, "", true, "dk://");
  EXPECT_EQ(salida(),
            "x/c/f .. eliminado\nx/c/ .. eliminado\nx/c/ .. eliminado\nx/ .. eliminado\n"
            "Se elimino la carpeta correctamente\n");
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 0);
}

TEST_F(EntradasFat, EliminarYRenombrarDicenLoQueEncuentran) {
  carpeta("dir");
  archivo("doc", "hola");
  // Operations that find no entry of the right type. They must print their line and leave the
  // image alone, journal included.
  struct Caso {
    const char* nombre;
    std::function<void()> operar;
    std::string salida;
  } casos[] = {
      {"carpeta que es archivo",
       [&] { fat_eliminar(ctx(), disco(), Lado::kActiva, "doc", 1, "", true, "dk://"); },
       "La seleccion es un archivo, ERROR!\n"},
      {"carpeta ausente",
       [&] { fat_eliminar(ctx(), disco(), Lado::kActiva, "nada", 1, "", true, "dk://"); },
       "Directorio no existe\n"},
      {"archivo que es carpeta",
       [&] { fat_eliminar(ctx(), disco(), Lado::kActiva, "dir", 1, "", false, "dk://"); },
       "La seleccion es una carpeta, ERROR!\n"},
      {"archivo ausente",
       [&] { fat_eliminar(ctx(), disco(), Lado::kActiva, "nada", 1, "", false, "dk://"); },
       "Archivo no existe\n"},
      {"archivo en otra carpeta",
       [&] { fat_eliminar(ctx(), disco(), Lado::kActiva, "doc", 2, "dir", false, "dk://dir/"); },
       "Archivo no existe\n"},
      {"renombrar carpeta",
       [&] { fat_renombrar(ctx(), disco(), Lado::kActiva, "dir", "otro", 1, "", "dk://dir"); },
       "La seleccion es una carpeta, ERROR!\n"},
      {"renombrar ausente",
       [&] { fat_renombrar(ctx(), disco(), Lado::kActiva, "nada", "otro", 1, "", "dk://nada"); },
       "Archivo no existe\n"},
  };
  salida();
  // One copy serves for the whole loop, because no case may change the image.
  auto antes = bytes();
  for (const auto& c : casos) {
    c.operar();
    EXPECT_EQ(salida(), c.salida) << c.nombre;
    EXPECT_EQ(bytes(), antes) << c.nombre;
  }
}

// The lines are printed as the search meets what they tell: a damage found after them
// leaves them printed, and nothing written.
TEST_F(EntradasFat, UnAvisoDadoAntesDeUnDanoQuedaImpreso) {
  coherente = false;
  // The file x gets table record 1 and data record 1, the folder y table record 2, and z table
  // record 3 with data records 2 to 4.
  archivo("x", "hola");
  carpeta("y");
  archivo("z", contenido(120), 2, "y");
  Tabla y = tabla(2);
  y.poner(Tabla::nombre, "x");  // a folder x after the file x, in the same folder
  poner_tabla(2, y);
  // The entry z has to follow the folder's new name, or the deletion would not reach its looping
  // chain.
  Tabla z = tabla(3);
  z.poner(Tabla::padre, "x");
  poner_tabla(3, z);
  Datos d = datos(4);
  d.poner(Datos::siguiente, 2);  // z's chain 2, 3, 4 loops back
  poner_datos(4, d);
  salida();
  auto antes = bytes();
  // The search meets the file x in record 1 and prints that it is no folder, then goes on to the
  // folder x in record 2 and finds the loop while following z. The exception comes before any
  // write, but the printed line stays.
  EXPECT_THROW(fat_eliminar(ctx(), disco(), Lado::kActiva, "x", 1, "", true, "dk://"), DiscoDanado);
  EXPECT_EQ(salida(), "La seleccion es un archivo, ERROR!\n");
  EXPECT_EQ(bytes(), antes);
}

TEST_F(EntradasFat, EliminarUnArchivoLiberaSuEntradaYSuCadena) {
  // The 120 characters take data records 1 to 3. With the only file deleted, the counters must be
  // back at their starting values.
  archivo("doc", contenido(120));
  salida();
  fat_eliminar(ctx(), disco(), Lado::kActiva, "doc", 1, "", false, "dk://");
  EXPECT_EQ(salida(), "doc .. eliminado\nSe elimino el archivo correctamente\n");
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 0);
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 1);
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "Eliminar archivo");
  EXPECT_EQ(log(1).texto(Log::es_carpeta), "0");
  EXPECT_EQ(log(1).texto(Log::contenido), "Archivo eliminado: doc");
}

TEST_F(EntradasFat, RenombrarCambiaSoloElNombreYLoAnotaEnLaBitacora) {
  archivo("viejo", "hola");
  // The old record with its name replaced is the expected result, so the other fields, first block
  // and dates included, must come out equal.
  Tabla antes = tabla(1);
  salida();
  fat_renombrar(ctx(), disco(), Lado::kActiva, "viejo", "nuevo", 1, "", "dk://viejo");
  EXPECT_EQ(salida(), "Se renombro el archivo correctamente\n");
  antes.poner(Tabla::nombre, "nuevo");
  EXPECT_EQ(tabla(1), antes);
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "Renombrar archivo");
  // The journal keeps the old path as the caller passed it and puts the new name in its content
  // field.
  EXPECT_EQ(log(1).texto(Log::path), "dk://viejo");
  EXPECT_EQ(log(1).texto(Log::contenido), "nuevo nombre: nuevo");
}

TEST_F(EntradasFat, LasBusquedasPorNombreNoEscribenNada) {
  carpeta("a");
  archivo("f", "hola", 2, "a");
  carpeta("g", 2, "a");
  // Taken before the lookups, which are questions and must leave the image byte for byte the same,
  // whether they find something or not.
  auto antes = bytes();
  auto f = fat_buscar_entrada(ctx(), disco(), Lado::kActiva, 2, "a", "f");
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->texto(Tabla::tipo), "file");
  EXPECT_FALSE(fat_buscar_entrada(ctx(), disco(), Lado::kActiva, 1, "", "f").has_value());
  EXPECT_FALSE(fat_buscar_entrada(ctx(), disco(), Lado::kActiva, 2, "b", "f").has_value());
  EXPECT_TRUE(fat_existe_carpeta_nivel(ctx(), disco(), Lado::kActiva, "g", 2));
  EXPECT_FALSE(fat_existe_carpeta_nivel(ctx(), disco(), Lado::kActiva, "f", 2));  // a file
  EXPECT_FALSE(fat_existe_carpeta_nivel(ctx(), disco(), Lado::kActiva, "g", 1));  // another depth
  EXPECT_EQ(bytes(), antes);
}

TEST_F(EntradasFat, ElNombreEnUsoDiceEnLaMismaPasadaSiHayUnaCarpetaDeEseNombreEnElNivel) {
  carpeta("a");
  carpeta("b");
  carpeta("g", 2, "a");
  archivo("f", "hola", 2, "a");
  // In these cases the name is free in the folder asked about, so the result is 0 and the pass
  // covers the whole question. Only the first case has a folder of that name at that depth.
  struct Caso {
    long long nivel;
    const char* padre;
    const char* nombre;
  } casos[] = {
      {2, "b", "g"},  // a folder of that name under another parent
      {2, "b", "f"},  // a file is no folder
      {1, "", "g"},   // another depth
      {2, "b", "h"},  // no entry of that name
  };
  for (const auto& c : casos) {
    // Starts as true so that a call which forgets to set it fails in the three cases where the
    // answer is false.
    bool carpeta_en_nivel = true;
    EXPECT_EQ(fat_repetido(ctx(), disco(), c.nivel, c.padre, c.nombre, carpeta_en_nivel), 0)
        << c.nombre;
    // The separate lookup serves as the reference: the combined pass must give the same answer for
    // the whole depth, whatever the parent.
    EXPECT_EQ(carpeta_en_nivel,
              fat_existe_carpeta_nivel(ctx(), disco(), Lado::kActiva, c.nombre, c.nivel))
        << c.nombre << " " << c.nivel;
  }
}

TEST_F(EntradasFat, ConLaTablaLlenaNoHayEspacioParaCrearNiSeEscribe) {
  // One folder for each of the 1425 table records. Folders use no data records, so the refusals
  // below come from the full table alone.
  for (int i = 0; i < 1425; ++i) carpeta("c" + std::to_string(i));
  EXPECT_EQ(boot().numero(Boot::siguiente_tabla_libre), 0);
  EXPECT_FALSE(fat_hay_espacio_crear(ctx(), disco(), Lado::kActiva, -1));
  EXPECT_FALSE(fat_hay_espacio_crear(ctx(), disco(), Lado::kActiva, 0));
  auto antes = bytes();
  // Creating without room throws the damage exception, unlike fat_hay_espacio_crear, which answers
  // false. The refusal must come before anything is written, for a file's data as well.
  EXPECT_THROW(carpeta("otra"), DiscoDanado);
  EXPECT_THROW(archivo("otro", "x"), DiscoDanado);
  EXPECT_EQ(bytes(), antes);
  EXPECT_EQ(nombres(1, "").back(), "c1424");
}

TEST_F(EntradasFat, ConLosDatosCasiLlenosElEspacioCuentaLoQueDevuelveLaCadenaVieja) {
  // File a takes one record and b takes 1423, which leaves one of the 1425 free.
  archivo("a", "corto");
  archivo("b", contenido(51 * 1423));
  EXPECT_EQ(boot().numero(Boot::bloques_libres), 1);
  // A new file can use just the free record, so 51 characters fit and 52 do not. An edit of a also
  // gets back the record a holds: two records, 102 characters, fit and 103 do not.
  struct Caso {
    long long largo;
    bool crear, editar_a;
  } casos[] = {{-1, true, true},  {0, true, true},    {51, true, true},
               {52, false, true}, {102, false, true}, {103, false, false}};
  for (const auto& c : casos) {
    EXPECT_EQ(fat_hay_espacio_crear(ctx(), disco(), Lado::kActiva, c.largo), c.crear) << c.largo;
    // The length -1 is asked of creation alone; the edits start at 0 characters.
    if (c.largo >= 0) {
      EXPECT_EQ(fat_hay_espacio_editar(ctx(), disco(), Lado::kActiva, 2, "a", 1, c.largo),
                c.editar_a)
          << c.largo;
    }
  }
  // An edit that finds no file changes nothing, so it needs no room.
  EXPECT_TRUE(fat_hay_espacio_editar(ctx(), disco(), Lado::kActiva, 2, "nada", 1, 100000));
  // Carries out the largest edit that was declared possible. It takes the last free record, so the
  // boot goes to 0 and the text must read back whole.
  fat_editar(ctx(), disco(), Lado::kActiva, contenido(102), 2, "a", 1);
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 0);
  EXPECT_EQ(fat_contenido(ctx(), disco(), Lado::kActiva, 1), contenido(102));
}

TEST(EntradasFatDanos, DosArchivosQueCompartenUnaCadenaSonDanoAlEliminarSuCarpeta) {
  // x takes the first data records, z the next ones; y is made to start inside x's
  // chain. The deletion follows x, z and y in that order: the shared record is met in a
  // short walk, or after more than 64 records, of x's own chain or of x and z together.
  // A file outside the folder keeps enough records in use that the counters alone do
  // not give the sharing away.
  struct Caso {
    std::size_t largo_x, largo_z;
    long long primero_y;
  } casos[] = {{100, 4, 2}, {51 * 80, 4, 75}, {51 * 80, 4, 80}, {51 * 40, 51 * 40, 2}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.largo_x) + " " + std::to_string(c.primero_y));
    // Each case gets a new disk, which keeps the record numbers fixed: d is table record 1, x 2, z
    // 3 and y 4.
    DiscoFat f;
    f.carpeta("d");
    f.archivo("x", DiscoFat::contenido(c.largo_x), 2, "d");
    f.archivo("z", DiscoFat::contenido(c.largo_z), 2, "d");
    f.archivo("y", "hola", 2, "d");
    f.archivo("fuera", DiscoFat::contenido(51 * 100));
    Tabla y = f.tabla(4);
    // Only the entry changes. The record y was created with stays marked as in use, so the boot
    // counters still agree with the records.
    y.poner(Tabla::primer_bloque, c.primero_y);
    f.poner_tabla(4, y);
    auto antes = f.bytes();
    f.salida();
    // The chains have to be checked against one another before the first is freed: x and z are
    // sound on their own, and the clash appears when y is reached.
    EXPECT_THROW(fat_eliminar(f.ctx(), f.disco(), Lado::kActiva, "d", 1, "", true, "dk://"),
                 DiscoDanado);
    EXPECT_EQ(f.bytes(), antes);  // not even the journal record
    EXPECT_EQ(f.salida(), "");
  }
}

}  // namespace
}  // namespace tovarn::prueba
