// FAT entry operations: creation, record order, name checks, deletion, renaming, lookups.
#include <gtest/gtest.h>

#include "fat/almacen.h"
#include "fat/entradas.h"
#include "registros/log.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

class EntradasFat : public FatPrueba {
 protected:
  Log log(long long k) { return registro_en<Log>(bytes(), l.log(k)); }
  std::vector<std::string> nombres(long long nivel, const std::string& padre) {
    std::vector<std::string> v;
    for (int i = 1;; ++i) {
      Tabla t = FATget_tabla_from_seleccion(ctx(), i, nivel, padre, 1, disco());
      if (t.texto(Tabla::estado).empty()) return v;
      v.push_back(t.texto(Tabla::nombre));
    }
  }
  int repetido(long long nivel, const std::string& padre, const std::string& nombre) {
    entrada("\n\n");
    return FATrepetido_carpeta_folder(ctx(), nivel, padre, nombre, disco());
  }
};

TEST_F(EntradasFat, UnaCarpetaNuevaArribaOcupaLaTabla1) {
  carpeta("docs");
  Tabla t = tabla(1);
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
  for (const char* n : {"a", "b", "c"}) carpeta(n);
  FAT_eliminar_carpeta(ctx(), "a", 1, "", 1, "dk://", disco());
  carpeta("d");
  EXPECT_EQ(tabla(1).texto(Tabla::nombre), "d");
  EXPECT_EQ(nombres(1, ""), (std::vector<std::string>{"d", "b", "c"}));
  EXPECT_EQ(boot().numero(Boot::siguiente_tabla_libre), 4);
}

TEST_F(EntradasFat, MasAllaDeLaUltimaEntradaDevuelveUnRegistroEnCeros) {
  carpeta("a");
  carpeta("x", 2, "a");
  for (int posicion : {0, 2, -1, 1000}) {
    EXPECT_EQ(FATget_tabla_from_seleccion(ctx(), posicion, 1, "", 1, disco()), Tabla{}) << posicion;
  }
  EXPECT_EQ(FATget_tabla_from_seleccion(ctx(), 1, 2, "a", 1, disco()).texto(Tabla::nombre), "x");
}

TEST_F(EntradasFat, ElNombreEnUsoSeRechazaSeaCarpetaOArchivo) {
  carpeta("x");
  archivo("y", "hola");
  carpeta("z", 2, "x");
  const std::string en_uso = "*********\nEl nombre ya esta en uso!\n*********\n";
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
  carpeta("docs");
  archivo("a", contenido(60), 2, "docs");
  carpeta("sub", 2, "docs");
  archivo("b", "hola", 3, "sub");
  archivo("fuera", "queda");
  salida();
  FAT_eliminar_carpeta(ctx(), "docs", 1, "", 1, "dk://", disco());
  EXPECT_EQ(salida(),
            "docs/a .. eliminado\ndocs/sub/b .. eliminado\ndocs/sub/ .. eliminado\n"
            "docs/ .. eliminado\nSe elimino la carpeta correctamente\n");
  EXPECT_EQ(nombres(1, ""), std::vector<std::string>{"fuera"});
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 1);
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 1);
  EXPECT_EQ(FATloaddata(ctx(), tabla(5).numero(Tabla::primer_bloque), 1, disco()), "queda");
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
  carpeta("s", 2, "p1");
  carpeta("s", 2, "p2");
  archivo("f", "hola", 3, "s");
  EXPECT_EQ(nombres(3, "s"), std::vector<std::string>{"f"});
  EXPECT_TRUE(FATexiste_carpeta_nivel(ctx(), "s", 2, 1, disco()));
  salida();
  FAT_eliminar_carpeta(ctx(), "s", 2, "p2", 1, "dk://p2/", disco());
  EXPECT_EQ(salida(), "s/f .. eliminado\ns/ .. eliminado\nSe elimino la carpeta correctamente\n");
  EXPECT_EQ(nombres(2, "p1"), std::vector<std::string>{"s"});
  EXPECT_TRUE(nombres(3, "s").empty());
}

TEST_F(EntradasFat, UnaCarpetaConDosHijasDeUnNombreLasSueltaUnaVez) {
  carpeta("x");
  carpeta("c", 2, "x");
  carpeta("c", 2, "x");
  archivo("f", "hola", 3, "c");
  salida();
  FAT_eliminar_carpeta(ctx(), "x", 1, "", 1, "dk://", disco());
  EXPECT_EQ(salida(),
            "x/c/f .. eliminado\nx/c/ .. eliminado\nx/c/ .. eliminado\nx/ .. eliminado\n"
            "Se elimino la carpeta correctamente\n");
  EXPECT_EQ(boot().numero(Boot::tablas_usadas), 0);
}

TEST_F(EntradasFat, EliminarYRenombrarDicenLoQueEncuentran) {
  carpeta("dir");
  archivo("doc", "hola");
  struct Caso {
    const char* nombre;
    std::function<void()> operar;
    std::string salida;
  } casos[] = {
      {"carpeta que es archivo",
       [&] { FAT_eliminar_carpeta(ctx(), "doc", 1, "", 1, "dk://", disco()); },
       "La seleccion es un archivo, ERROR!\n"},
      {"carpeta ausente", [&] { FAT_eliminar_carpeta(ctx(), "nada", 1, "", 1, "dk://", disco()); },
       "Directorio no existe\n"},
      {"archivo que es carpeta",
       [&] { FAT_eliminar_archivo(ctx(), "dir", 1, "", 1, "dk://", disco()); },
       "La seleccion es una carpeta, ERROR!\n"},
      {"archivo ausente", [&] { FAT_eliminar_archivo(ctx(), "nada", 1, "", 1, "dk://", disco()); },
       "Archivo no existe\n"},
      {"archivo en otra carpeta",
       [&] { FAT_eliminar_archivo(ctx(), "doc", 2, "dir", 1, "dk://dir/", disco()); },
       "Archivo no existe\n"},
      {"renombrar carpeta",
       [&] { FAT_renombrar_archivo(ctx(), "dir", "otro", 1, "", 1, "dk://dir", disco()); },
       "La seleccion es una carpeta, ERROR!\n"},
      {"renombrar ausente",
       [&] { FAT_renombrar_archivo(ctx(), "nada", "otro", 1, "", 1, "dk://nada", disco()); },
       "Archivo no existe\n"},
  };
  salida();
  auto antes = bytes();
  for (const auto& c : casos) {
    c.operar();
    EXPECT_EQ(salida(), c.salida) << c.nombre;
    EXPECT_EQ(bytes(), antes) << c.nombre;
  }
}

TEST_F(EntradasFat, EliminarUnArchivoLiberaSuEntradaYSuCadena) {
  archivo("doc", contenido(120));
  salida();
  FAT_eliminar_archivo(ctx(), "doc", 1, "", 1, "dk://", disco());
  EXPECT_EQ(salida(), "doc .. eliminado\nSe elimino el archivo correctamente\n");
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 0);
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 1);
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "Eliminar archivo");
  EXPECT_EQ(log(1).texto(Log::es_carpeta), "0");
  EXPECT_EQ(log(1).texto(Log::contenido), "Archivo eliminado: doc");
}

TEST_F(EntradasFat, RenombrarCambiaSoloElNombreYLoAnotaEnLaBitacora) {
  archivo("viejo", "hola");
  Tabla antes = tabla(1);
  salida();
  FAT_renombrar_archivo(ctx(), "viejo", "nuevo", 1, "", 1, "dk://viejo", disco());
  EXPECT_EQ(salida(), "Se renombro el archivo correctamente\n");
  antes.poner(Tabla::nombre, "nuevo");
  EXPECT_EQ(tabla(1), antes);
  EXPECT_EQ(log(1).texto(Log::tipo_operacion), "Renombrar archivo");
  EXPECT_EQ(log(1).texto(Log::path), "dk://viejo");
  EXPECT_EQ(log(1).texto(Log::contenido), "nuevo nombre: nuevo");
}

TEST_F(EntradasFat, LasBusquedasPorNombreNoEscribenNada) {
  carpeta("a");
  archivo("f", "hola", 2, "a");
  carpeta("g", 2, "a");
  auto antes = bytes();
  auto f = FATbuscar_entrada(ctx(), 2, "a", "f", 1, disco());
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->texto(Tabla::tipo), "file");
  EXPECT_FALSE(FATbuscar_entrada(ctx(), 1, "", "f", 1, disco()).has_value());
  EXPECT_FALSE(FATbuscar_entrada(ctx(), 2, "b", "f", 1, disco()).has_value());
  EXPECT_TRUE(FATexiste_carpeta_nivel(ctx(), "g", 2, 1, disco()));
  EXPECT_FALSE(FATexiste_carpeta_nivel(ctx(), "f", 2, 1, disco()));  // a file
  EXPECT_FALSE(FATexiste_carpeta_nivel(ctx(), "g", 1, 1, disco()));  // another depth
  EXPECT_EQ(bytes(), antes);
}

TEST_F(EntradasFat, ElNombreEnUsoDiceEnLaMismaPasadaSiHayUnaCarpetaDeEseNombreEnElNivel) {
  carpeta("a");
  carpeta("b");
  carpeta("g", 2, "a");
  archivo("f", "hola", 2, "a");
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
    bool carpeta_en_nivel = true;
    EXPECT_EQ(
        FATrepetido_carpeta_folder(ctx(), c.nivel, c.padre, c.nombre, disco(), carpeta_en_nivel), 0)
        << c.nombre;
    EXPECT_EQ(carpeta_en_nivel, FATexiste_carpeta_nivel(ctx(), c.nombre, c.nivel, 1, disco()))
        << c.nombre << " " << c.nivel;
  }
}

TEST_F(EntradasFat, ConLaTablaLlenaNoHayEspacioParaCrearNiSeEscribe) {
  for (int i = 0; i < 1425; ++i) carpeta("c" + std::to_string(i));
  EXPECT_EQ(boot().numero(Boot::siguiente_tabla_libre), 0);
  EXPECT_FALSE(FAThay_espacio_crear(ctx(), -1, 1, disco()));
  EXPECT_FALSE(FAThay_espacio_crear(ctx(), 0, 1, disco()));
  auto antes = bytes();
  EXPECT_THROW(carpeta("otra"), DiscoDanado);
  EXPECT_THROW(archivo("otro", "x"), DiscoDanado);
  EXPECT_EQ(bytes(), antes);
  EXPECT_EQ(nombres(1, "").back(), "c1424");
}

TEST_F(EntradasFat, ConLosDatosCasiLlenosElEspacioCuentaLoQueDevuelveLaCadenaVieja) {
  archivo("a", "corto");
  archivo("b", contenido(51 * 1423));
  EXPECT_EQ(boot().numero(Boot::bloques_libres), 1);
  struct Caso {
    long long largo;
    bool crear, editar_a;
  } casos[] = {{-1, true, true},  {0, true, true},    {51, true, true},
               {52, false, true}, {102, false, true}, {103, false, false}};
  for (const auto& c : casos) {
    EXPECT_EQ(FAThay_espacio_crear(ctx(), c.largo, 1, disco()), c.crear) << c.largo;
    if (c.largo >= 0) {
      EXPECT_EQ(FAThay_espacio_editar(ctx(), 2, "a", 1, c.largo, 1, disco()), c.editar_a)
          << c.largo;
    }
  }
  // An edit that finds no file changes nothing, so it needs no room.
  EXPECT_TRUE(FAThay_espacio_editar(ctx(), 2, "nada", 1, 100000, 1, disco()));
  FATeditar(ctx(), contenido(102), 2, "a", 1, 1, disco());
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 0);
  EXPECT_EQ(FATloaddata(ctx(), 1, 1, disco()), contenido(102));
}

TEST_F(EntradasFat, UnaCarpetaQueSeContieneASiMismaEsDanoYNoSeEscribe) {
  coherente = false;
  carpeta("a");
  Tabla t = tabla(1);
  t.poner(Tabla::nivel, 2);
  t.poner(Tabla::padre, "a");
  poner_tabla(1, t);
  auto antes = bytes();
  EXPECT_THROW(FAT_delete_all_tabla(ctx(), "a/", 2, 1, "a", 1, 1, disco()), DiscoDanado);
  EXPECT_EQ(bytes(), antes);
  EXPECT_EQ(salida(), "");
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
    DiscoFat f;
    f.carpeta("d");
    f.archivo("x", DiscoFat::contenido(c.largo_x), 2, "d");
    f.archivo("z", DiscoFat::contenido(c.largo_z), 2, "d");
    f.archivo("y", "hola", 2, "d");
    f.archivo("fuera", DiscoFat::contenido(51 * 100));
    Tabla y = f.tabla(4);
    y.poner(Tabla::primer_bloque, c.primero_y);
    f.poner_tabla(4, y);
    auto antes = f.bytes();
    f.salida();
    EXPECT_THROW(FAT_eliminar_carpeta(f.ctx(), "d", 1, "", 1, "dk://", f.disco()), DiscoDanado);
    EXPECT_EQ(f.bytes(), antes);  // not even the journal record
    EXPECT_EQ(f.salida(), "");
  }
}

}  // namespace
}  // namespace tovarn::prueba
