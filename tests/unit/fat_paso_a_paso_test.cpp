// The store's chains come out byte for byte as the record-by-record algorithm leaves
// them: each record taken at the boot's next free one, which is then set to the lowest
// other free record, and a freed chain released from its end, one record at a time.
#include <gtest/gtest.h>

#include <algorithm>

#include "fat/almacen.h"
#include "fat/entradas.h"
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

::testing::AssertionResult mismos_bytes(DiscoFat& a, DiscoFat& b) {
  auto dif = std::mismatch(a.bytes().begin(), a.bytes().end(), b.bytes().begin());
  if (dif.first == a.bytes().end()) return ::testing::AssertionSuccess();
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
    FAT_eliminar_archivo(f.ctx(), n, 1, "", 1, "dk://", f.disco());
  }
}

TEST(PasoAPasoFat, GuardarDejaLosMismosBytesQueElAlgoritmoRegistroARegistro) {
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
    FATguardar(rapido.ctx(), DiscoFat::contenido(largo), 1, rapido.disco());
    guardar_paso_a_paso(lento, DiscoFat::contenido(largo));
    EXPECT_TRUE(mismos_bytes(rapido, lento));
  }
}

TEST(PasoAPasoFat, LiberarYEditarDejanLosMismosBytesQueElAlgoritmoRegistroARegistro) {
  DiscoFat rapido, lento;
  fragmentar(rapido);
  fragmentar(lento);
  long long primero = rapido.tabla(3).numero(Tabla::primer_bloque);  // f2, 200 characters
  ASSERT_EQ(rapido.tabla(3).texto(Tabla::nombre), "f2");
  FAT_delete_all_data(rapido.ctx(), primero, 1, rapido.disco());
  liberar_paso_a_paso(lento, primero);
  EXPECT_TRUE(mismos_bytes(rapido, lento));

  // An edit: its date, its old chain freed, then stored again from its first record.
  ASSERT_EQ(rapido.tabla(8).texto(Tabla::nombre), "f7");
  long long g = rapido.tabla(8).numero(Tabla::primer_bloque);
  FATeditar(rapido.ctx(), DiscoFat::contenido(500), 2, "f7", 1, g, rapido.disco());
  Tabla t = lento.tabla(8);
  t.poner(Tabla::fecha_modificacion, "05/03/13 14:07");
  lento.poner_tabla(8, t);
  liberar_paso_a_paso(lento, g);
  Boot b = lento.boot();
  b.poner(Boot::siguiente_bloque_libre, g);
  lento.poner_boot(b);
  guardar_paso_a_paso(lento, DiscoFat::contenido(500));
  EXPECT_TRUE(mismos_bytes(rapido, lento));
}

}  // namespace
}  // namespace tovarn::prueba
