// The store's chains come out byte for byte as the record-by-record algorithm leaves
// them: each record taken at the boot's next free one, which is then set to the lowest
// other free record, and a freed chain released from its end, one record at a time.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/fat_pasos_prueba.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

long long menor_libre(DiscoFat& f, long long salvo) {
  for (long long k = 1; k <= f.l.n; ++k) {
    if (k != salvo && f.datos(k).numero(Datos::estado) == 0) return k;
  }
  return 0;
}

// The store's algorithm, one record per step, on the image's bytes.
void guardar_paso_a_paso(DiscoFat& f, std::string contenido) {
  for (;;) {
    std::string pieza = contenido.substr(0, 51);
    std::string resto = contenido.size() > 51 ? contenido.substr(51) : "";
    Boot b = f.boot();
    long long k = b.numero(Boot::siguiente_bloque_libre);
    b.poner(Boot::bloques_libres, b.numero(Boot::bloques_libres) - 1);
    b.poner(Boot::bloques_usados, b.numero(Boot::bloques_usados) + 1);
    long long siguiente = menor_libre(f, k);
    b.poner(Boot::siguiente_bloque_libre, siguiente);
    f.poner_boot(b);
    Datos d;
    d.poner(Datos::estado, "1");
    d.poner(Datos::data, pieza);
    d.poner(Datos::id, k);
    d.poner(Datos::siguiente, resto.empty() ? 0 : siguiente);
    f.poner_datos(k, d);
    if (resto.empty()) return;
    contenido = resto;
  }
}

void liberar_paso_a_paso(DiscoFat& f, long long k) {
  long long siguiente = f.datos(k).numero(Datos::siguiente);
  if (siguiente != 0) liberar_paso_a_paso(f, siguiente);
  Datos libre;
  libre.poner(Datos::estado, "0");
  libre.poner(Datos::siguiente, "0");
  f.poner_datos(k, libre);
  Boot b = f.boot();
  b.poner(Boot::bloques_usados, b.numero(Boot::bloques_usados) - 1);
  b.poner(Boot::bloques_libres, b.numero(Boot::bloques_libres) + 1);
  b.poner(Boot::siguiente_bloque_libre, menor_libre(f, 0));
  f.poner_boot(b);
}

// The data region and the boot's data fields: the table and the journal also hold the
// entries and records of the change that stored or freed the chain.
::testing::AssertionResult mismos_datos(DiscoFat& a, DiscoFat& b) {
  for (const Campo& c :
       {Boot::bloques_usados, Boot::bloques_libres, Boot::siguiente_bloque_libre}) {
    if (a.boot().numero(c) != b.boot().numero(c)) {
      return ::testing::AssertionFailure() << "difiere el campo " << c.nombre << " del boot";
    }
  }
  const auto desde = a.l.datos(1);
  const auto hasta = a.l.datos(a.l.n + 1);
  auto dif = std::mismatch(a.bytes().begin() + desde, a.bytes().begin() + hasta,
                           b.bytes().begin() + desde);
  if (dif.first == a.bytes().begin() + hasta) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "difieren desde el byte " << (dif.first - a.bytes().begin());
}

// A data region with holes: files of several sizes, some deleted again.
void fragmentar(DiscoFat& f) {
  const std::size_t largos[] = {60, 10, 200, 51, 120, 5, 300, 70};
  for (std::size_t i = 0; i < std::size(largos); ++i) {
    f.archivo("f" + std::to_string(i), DiscoFat::contenido(largos[i]));
  }
  for (const char* n : {"f1", "f4", "f6"}) {
    fat_eliminar(f.ctx(), f.disco(), Lado::kActiva, n, 1, "", false, "dk://");
  }
}

TEST(PasoAPasoFat, UnArchivoNuevoDejaLosMismosDatosQueElAlgoritmoRegistroARegistro) {
  for (std::size_t largo : {0u, 51u, 52u, 400u, 639u, 2000u}) {
    SCOPED_TRACE(largo);
    DiscoFat rapido, lento;
    fragmentar(rapido);
    fragmentar(lento);
    // Started away from the lowest free record, as an edit starts at the file's own.
    for (DiscoFat* f : {&rapido, &lento}) {
      Boot b = f->boot();
      b.poner(Boot::siguiente_bloque_libre, 40);
      f->poner_boot(b);
    }
    rapido.archivo("nuevo", DiscoFat::contenido(largo));
    guardar_paso_a_paso(lento, DiscoFat::contenido(largo));
    EXPECT_EQ(rapido.tabla(2).numero(Tabla::primer_bloque), 40);  // the entry, in f1's record
    EXPECT_TRUE(mismos_datos(rapido, lento));
  }
}

TEST(PasoAPasoFat, EliminarYEditarDejanLosMismosDatosQueElAlgoritmoRegistroARegistro) {
  DiscoFat rapido, lento;
  fragmentar(rapido);
  fragmentar(lento);
  long long primero = rapido.tabla(3).numero(Tabla::primer_bloque);  // f2, 200 characters
  ASSERT_EQ(rapido.tabla(3).texto(Tabla::nombre), "f2");
  fat_eliminar(rapido.ctx(), rapido.disco(), Lado::kActiva, "f2", 1, "", false, "dk://");
  liberar_paso_a_paso(lento, primero);
  EXPECT_TRUE(mismos_datos(rapido, lento));

  // An edit: its date, its old chain freed, then stored again from its first record.
  ASSERT_EQ(rapido.tabla(8).texto(Tabla::nombre), "f7");
  long long g = rapido.tabla(8).numero(Tabla::primer_bloque);
  fat_editar(rapido.ctx(), rapido.disco(), Lado::kActiva, DiscoFat::contenido(500), 2, "f7", g);
  Tabla t = lento.tabla(8);
  t.poner(Tabla::fecha_modificacion, "05/03/13 14:07");
  lento.poner_tabla(8, t);
  liberar_paso_a_paso(lento, g);
  Boot b = lento.boot();
  b.poner(Boot::siguiente_bloque_libre, g);
  lento.poner_boot(b);
  guardar_paso_a_paso(lento, DiscoFat::contenido(500));
  EXPECT_TRUE(mismos_datos(rapido, lento));
  EXPECT_EQ(rapido.tabla(8), lento.tabla(8));
}

}  // namespace
}  // namespace tovarn::prueba
