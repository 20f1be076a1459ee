// The FAT store: content chains written, read back, freed and replaced; damage refused.
#include <gtest/gtest.h>

#include <functional>

#include "fat/almacen.h"
#include "support/fat_pasos_prueba.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

// Reads the chain that starts at record `primero` on the active side. The disk is a parameter so
// that the damage tests can run it on a disk of their own.
std::string leer(DiscoFat& f, long long primero) {
  return fat_contenido(f.ctx(), f.disco(), Lado::kActiva, primero);
}

class AlmacenFat : public FatPrueba {
 protected:
  // The qualified name is needed: inside the class the member hides the free function, so a plain
  // `leer(*this, primero)` would not compile.
  std::string leer(long long primero) { return prueba::leer(*this, primero); }
  // A record as a deletion must leave it. It is compared whole, so the data and id must also be
  // back to what a default Datos holds, not just the two fields set here.
  static Datos libre() {
    Datos d;
    d.poner(Datos::estado, "0");
    d.poner(Datos::siguiente, "0");
    return d;
  }
};

// 120 characters split as 51 + 51 + 18. On an empty disk they take records 1, 2 and 3, linked 1 ->
// 2 -> 3 -> 0, where 0 ends the chain; the next free record is then 4.
TEST_F(AlmacenFat, UnContenidoDe120CaracteresOcupaLosRegistros1_2Y3) {
  std::string texto = contenido(120);
  archivo("a", texto);
  struct Caso {
    long long k;
    std::size_t desde, largo;
    long long siguiente;
  } casos[] = {{1, 0, 51, 2}, {2, 51, 51, 3}, {3, 102, 18, 0}};
  for (const auto& c : casos) {
    Datos d = datos(c.k);
    EXPECT_EQ(d.texto(Datos::estado), "1") << c.k;
    EXPECT_EQ(d.texto(Datos::data), texto.substr(c.desde, c.largo)) << c.k;
    EXPECT_EQ(d.numero(Datos::id), c.k);
    EXPECT_EQ(d.numero(Datos::siguiente), c.siguiente) << c.k;
  }
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 3);
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 4);
  EXPECT_EQ(leer(1), texto);
}

TEST_F(AlmacenFat, CadaRegistroGuarda51CaracteresYElUltimoElResto) {
  // The lengths sit on both sides of each multiple of 51. An empty text still takes one record,
  // and 639 = 12 * 51 + 27 takes 13.
  struct Caso {
    std::size_t largo;
    long long registros;
  } casos[] = {{0, 1}, {1, 1}, {51, 1}, {52, 2}, {102, 2}, {103, 3}, {639, 13}};
  // The files stay on the disk, so a chain begins right after the previous one: the first records
  // are 1, 2, 3, 4, 6, 8 and 11.
  long long primero = 1;
  for (const auto& c : casos) {
    std::string texto = contenido(c.largo);
    EXPECT_EQ(FATbloques_para(static_cast<long long>(c.largo)), c.registros) << c.largo;
    long long usados = boot().numero(Boot::bloques_usados);
    archivo("f" + std::to_string(c.largo), texto);
    EXPECT_EQ(boot().numero(Boot::bloques_usados) - usados, c.registros) << c.largo;
    EXPECT_EQ(leer(primero), texto) << c.largo;
    primero += c.registros;
  }
}

TEST_F(AlmacenFat, UnContenidoDe51CaracteresLlenaElCampoSinTerminador) {
  // Nine one-character files take records 1 to 9, which puts the full one on record 10.
  for (int i = 0; i < 9; ++i) archivo("relleno" + std::to_string(i), "x");
  std::string texto(51, 'q');
  archivo("lleno", texto);
  Datos d = datos(10);
  // The raw bytes are checked up to the end of the field, so a terminator stored in its last place
  // would fail here.
  for (std::size_t i = 0; i < Datos::data.ancho; ++i) {
    EXPECT_EQ(d.bytes[Datos::data.offset + i], 'q') << i;
  }
  EXPECT_EQ(d.numero(Datos::siguiente), 0);
  EXPECT_EQ(leer(10), texto);
}

TEST_F(AlmacenFat, UnaCadenaEnLosRegistrosDesdeEl10SeLeeComoSeGuardo) {
  // 300 = 5 * 51 + 45 characters need six records. With 1 to 9 taken, the chain runs from 10 to
  // 15, so its links have two digits and record 15 holds the closing 0.
  for (int i = 0; i < 9; ++i) archivo("relleno" + std::to_string(i), "x");
  std::string texto = contenido(300);
  archivo("largo", texto);
  EXPECT_EQ(tabla(10).numero(Tabla::primer_bloque), 10);
  EXPECT_EQ(datos(15).numero(Datos::siguiente), 0);
  EXPECT_EQ(leer(10), texto);
}

TEST_F(AlmacenFat, UnContenidoEmpiezaEnElSiguienteBloqueLibreDelBoot) {
  // The boot is pointed at record 7 while 1 to 6 are still free. The 60 characters need two
  // records: the first comes from the boot, the second is the lowest free one, so the chain goes 7
  // -> 1 and the boot then names 2.
  Boot b = boot();
  b.poner(Boot::siguiente_bloque_libre, 7);
  poner_boot(b);
  archivo("a", contenido(60));
  EXPECT_EQ(tabla(1).numero(Tabla::primer_bloque), 7);
  EXPECT_EQ(datos(7).numero(Datos::siguiente), 1);
  EXPECT_EQ(leer(7), contenido(60));
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 2);
  EXPECT_EQ(boot().numero(Boot::bloques_libres), 1423);
}

TEST_F(AlmacenFat, EliminarUnArchivoLiberaTodosLosRegistrosDeSuCadena) {
  // File a takes records 1 to 3 and b takes 4 and 5. Once a is gone the boot must go back to 1,
  // the lowest free record, with two of the 1425 in use.
  archivo("a", contenido(120));
  archivo("b", contenido(60));
  fat_eliminar(ctx(), disco(), Lado::kActiva, "a", 1, "", false, "dk://");
  for (long long k = 1; k <= 3; ++k) EXPECT_EQ(datos(k), libre()) << k;
  EXPECT_EQ(datos(4).texto(Datos::estado), "1");
  Boot b = boot();
  EXPECT_EQ(b.numero(Boot::siguiente_bloque_libre), 1);
  EXPECT_EQ(b.numero(Boot::bloques_usados), 2);
  EXPECT_EQ(b.numero(Boot::bloques_libres), 1423);
}

TEST_F(AlmacenFat, EditarUnArchivoDelRegistro5SigueEnElRegistro2Libre) {
  // The four short files take data records 1 to 4 and x takes 5; deleting f2 then opens a gap at
  // 2, below x's own record.
  for (const char* n : {"f1", "f2", "f3", "f4"}) archivo(n, "x");
  archivo("x", "corto");
  fat_eliminar(ctx(), disco(), Lado::kActiva, "f2", 1, "", false, "dk://");
  // Creating a file stamps the same fixed date as editing it, so an older one is planted to prove
  // that the edit writes the date.
  Tabla t = tabla(5);
  t.poner(Tabla::fecha_modificacion, "01/01/01 00:00");
  poner_tabla(5, t);
  std::string nuevo = contenido(100);
  // The depth passed here is one more than the entry's own: x is stored at depth 1 and is edited
  // with 2. The 100 characters need two records, so x keeps 5 and goes on in 2.
  fat_editar(ctx(), disco(), Lado::kActiva, nuevo, 2, "x", 5);
  EXPECT_EQ(datos(5).numero(Datos::siguiente), 2);
  EXPECT_EQ(datos(2).numero(Datos::siguiente), 0);
  EXPECT_EQ(leer(5), nuevo);
  EXPECT_EQ(tabla(5).texto(Tabla::fecha_modificacion), "05/03/13 14:07");
  EXPECT_EQ(tabla(5).numero(Tabla::primer_bloque), 5);
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 6);
}

TEST_F(AlmacenFat, EditarConMenosTextoDevuelveLosRegistrosSobrantes) {
  // 150 characters take records 1 to 3 and y takes 4. The short text fits in record 1, so 2 and 3
  // come back and two records stay in use.
  archivo("x", contenido(150));
  archivo("y", "otro");
  fat_editar(ctx(), disco(), Lado::kActiva, "breve", 2, "x", 1);
  EXPECT_EQ(leer(1), "breve");
  EXPECT_EQ(datos(2), libre());
  EXPECT_EQ(datos(3), libre());
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 2);
  EXPECT_EQ(boot().numero(Boot::bloques_usados), 2);
}

TEST_F(AlmacenFat, EditarSinRegistroQueCoincidaNoLiberaNiEscribeNada) {
  archivo("x", contenido(80));
  auto antes = bytes();
  fat_editar(ctx(), disco(), Lado::kActiva, "nuevo", 2, "otro", 1);  // no such name
  fat_editar(ctx(), disco(), Lado::kActiva, "nuevo", 2, "x", 2);     // not its first record
  fat_editar(ctx(), disco(), Lado::kActiva, "nuevo", 3, "x", 1);     // not its depth
  EXPECT_EQ(bytes(), antes);
}

TEST_F(AlmacenFat, ContenidoHastaUnNulOUnDelSeGuardaHastaAhi) {
  // The literal is split because a hexadecimal escape takes every hex digit that follows: "\x7fcd"
  // would be read as one character.
  archivo("x", std::string("ab\x7f"
                           "cd",
                           5));
  // The explicit length carries the NUL and what follows it into the string; built from the bare
  // literal, it would stop at "ef".
  archivo("y", std::string("ef\0gh", 5));
  EXPECT_EQ(leer(1), "ab");
  EXPECT_EQ(leer(2), "ef");
}

// Damage written into the image: each operation refuses it and writes nothing.
struct Dano {
  const char* nombre;
  // Applied to a new disk whose file a holds the chain 1 -> 2 -> 3, before `operar` runs on that
  // same disk.
  std::function<void(DiscoFat&)> danar;
  std::function<void(DiscoFat&)> operar;
};

TEST_F(AlmacenFat, UnaImagenDanadaLanzaDiscoDanadoSinEscribir) {
  coherente = false;
  // The returned function captures by value, since k and valor are gone by the time the case runs.
  auto siguiente = [](long long k, long long valor) {
    return [=](DiscoFat& f) {
      Datos d = f.datos(k);
      d.poner(Datos::siguiente, valor);
      f.poner_datos(k, d);
    };
  };
  auto boot_con = [](Campo campo, long long valor) {
    return [=](DiscoFat& f) {
      Boot b = f.boot();
      b.poner(campo, valor);
      f.poner_boot(b);
    };
  };
  auto leer_1 = [](DiscoFat& f) { prueba::leer(f, 1); };
  auto eliminar = [](DiscoFat& f) {
    fat_eliminar(f.ctx(), f.disco(), Lado::kActiva, "a", 1, "", false, "dk://");
  };
  auto editar = [](DiscoFat& f) {
    fat_editar(f.ctx(), f.disco(), Lado::kActiva, "nuevo", 2, "a", 1);
  };
  auto crear = [](DiscoFat& f) { f.archivo("b", "hola"); };
  auto espacio = [](DiscoFat& f) {
    fat_hay_espacio_editar(f.ctx(), f.disco(), Lado::kActiva, 2, "a", 1, 10);
  };
  auto primer_bloque = [](DiscoFat& f) {
    Tabla t = f.tabla(1);
    t.poner(Tabla::primer_bloque, 5000);
    f.poner_tabla(1, t);
  };
  // The values are picked against that chain and the 1425 records: 1426 is the first number past
  // the end, 9 is in range but free, and 7 free records plus 3 in use do not add up to 1425.
  Dano casos[] = {
      {"cadena en bucle al leer", siguiente(3, 1), leer_1},
      {"cadena en bucle al eliminar", siguiente(3, 2), eliminar},
      {"cadena en bucle al editar", siguiente(3, 1), editar},
      {"cadena en bucle al medir", siguiente(2, 1), espacio},
      {"cadena en bucle sobre un registro al eliminar", siguiente(3, 3), eliminar},
      {"siguiente fuera de rango al leer", siguiente(2, 99999), leer_1},
      {"siguiente fuera de rango al eliminar", siguiente(2, 1426), eliminar},
      {"siguiente negativo al editar", siguiente(1, -4), editar},
      {"cadena por un registro libre", siguiente(3, 9), eliminar},
      {"primer bloque fuera de rango al eliminar", primer_bloque, eliminar},
      {"siguiente bloque libre fuera de rango", boot_con(Boot::siguiente_bloque_libre, 9999),
       crear},
      {"siguiente bloque libre en uso", boot_con(Boot::siguiente_bloque_libre, 2), crear},
      {"siguiente tabla libre en uso", boot_con(Boot::siguiente_tabla_libre, 1), crear},
      {"contadores que no suman n", boot_con(Boot::bloques_libres, 7), crear},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DiscoFat f;
    f.archivo("a", contenido(120));
    c.danar(f);
    // The copy is taken after the damage, so the comparison shows what the operation wrote.
    // Reading `salida` empties it, which leaves just the operation's own lines for the last check.
    auto antes = f.bytes();
    f.salida();
    EXPECT_THROW(c.operar(f), DiscoDanado);
    EXPECT_EQ(f.bytes(), antes);
    EXPECT_EQ(f.salida(), "");
  }
}

TEST_F(AlmacenFat, UnBucleAlFinalDeUnaCadenaLargaEsDanoSinEscribir) {
  coherente = false;
  // A file of 100 records (1..100) whose last record leads back into the chain: near
  // its start, past its first 64 records, or to itself.
  auto leer_1 = [](DiscoFat& f) { prueba::leer(f, 1); };
  auto eliminar = [](DiscoFat& f) {
    fat_eliminar(f.ctx(), f.disco(), Lado::kActiva, "a", 1, "", false, "dk://");
  };
  auto editar = [](DiscoFat& f) {
    fat_editar(f.ctx(), f.disco(), Lado::kActiva, "nuevo", 2, "a", 1);
  };
  auto espacio = [](DiscoFat& f) {
    fat_hay_espacio_editar(f.ctx(), f.disco(), Lado::kActiva, 2, "a", 1, 10);
  };
  const std::function<void(DiscoFat&)> operaciones[] = {leer_1, eliminar, editar, espacio};
  for (long long vuelta : {2LL, 70LL, 100LL}) {
    for (std::size_t i = 0; i < std::size(operaciones); ++i) {
      SCOPED_TRACE(std::to_string(vuelta) + " / operacion " + std::to_string(i));
      DiscoFat f;
      // 51 * 100 characters fill exactly 100 records, so record 100 is the one whose link closes
      // the chain.
      f.archivo("a", contenido(51 * 100));
      Datos d = f.datos(100);
      d.poner(Datos::siguiente, vuelta);
      f.poner_datos(100, d);
      auto antes = f.bytes();
      f.salida();
      EXPECT_THROW(operaciones[i](f), DiscoDanado);
      EXPECT_EQ(f.bytes(), antes);
      EXPECT_EQ(f.salida(), "");
    }
  }
}

TEST_F(AlmacenFat, UnPrimerBloqueFueraDeRangoNoSeLee) {
  coherente = false;
  // 0 is the mark that ends a chain, -1 is what a folder stores as its first block, and 1426 is
  // one past the last record.
  for (long long k : {0LL, -1LL, 1426LL}) EXPECT_THROW(leer(k), DiscoDanado) << k;
}

TEST_F(AlmacenFat, SinRegistrosLibresGuardarNoEscribeFueraDeLaRegion) {
  // This text fills all 1425 data records, after which the boot holds 0 as its next free record.
  archivo("todo", contenido(51 * 1425));
  EXPECT_EQ(boot().numero(Boot::siguiente_bloque_libre), 0);
  EXPECT_EQ(leer(1), contenido(51 * 1425));
  auto antes = bytes();
  EXPECT_THROW(archivo("otro", "x"), DiscoDanado);
  // An edit can count on the file's own 1425 records, but the one extra character needs a 1426th.
  // The exception must come before the old chain is touched, or the image would differ below.
  EXPECT_THROW(fat_editar(ctx(), disco(), Lado::kActiva, contenido(51 * 1425 + 1), 2, "todo", 1),
               DiscoDanado);
  EXPECT_EQ(bytes(), antes);
}

}  // namespace
}  // namespace tovarn::prueba
