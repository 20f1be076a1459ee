// The journal: where records go, what they hold, the counters and a full journal.
#include "bitacora/bitacora.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "disco/mbr.h"
#include "menus/ayudas.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "support/bitacora_prueba.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;
using prueba::Orden;

// Exercises the journal on a test disk whose active partition is EXT3 and whose mirror is FAT.
// Tests add records through registrar or ask siguiente_libre for the next slot, then read the
// image's bytes back as Log, Superbloque or Boot records to see what was stored. Some first
// overwrite slots or counters through escribir, to set up a full journal, counters at their bounds
// or damage. A selector picks the side: 1 is the EXT3 partition, 0 the FAT mirror.
constexpr const char* kFecha = "05/03/13 14:07";

// The slot the next record takes on the partition the selector names.
int siguiente_libre(DiscoPrueba& d, int selector) {
  // Opened anew on each call, so the answer comes from the image as the test has just left it.
  DiscoAbierto abierto(d.entorno(), "dk");
  return Bitacora_nextfree(abierto, lado_de(selector));
}

// GoogleTest builds a new fixture object for each test, so records and damage written to one
// test's disk do not reach another's.
class Bitacora : public ::testing::Test {
 protected:
  // Pins the moment that date stamps use, so a stored date can be compared with a fixed text.
  void SetUp() override { ::setenv("SOURCE_DATE_EPOCH", prueba::kEpocaFija, 1); }

  Imagen imagen() { return Imagen(d.entorno().abrir(d.ctx().g.directorio)); }
  // In both layouts log(k) is the offset of slot k, counted from 1, and n is the number of slots.
  Ext3Layout ext3(long long inicio) {
    Imagen img = imagen();
    return abrir_ext3(img, inicio);
  }
  FatLayout fat(long long inicio) {
    Imagen img = imagen();
    return abrir_fat(img, inicio);
  }
  template <class R>
  R leer(long long offset) {
    // Reads the raw bytes without going through the journal's own code, so a check does not rest
    // on what it is checking.
    return prueba::registro_en<R>(d.bytes(), offset);
  }
  template <class R>
  void escribir(long long offset, const R& r) {
    imagen().escribir_registro(offset, r);
  }
  void registrar(int selector, const std::string& contenido = "Carpeta creada: a",
                 const std::string& path = "dk://") {
    // Records for the mirror carry the "COPIA:" prefix in their operation type; the tests that
    // compare the two sides rely on it.
    registrar_por_selector(d.ctx(), selector, d.disco(),
                           selector != 0 ? "Crear carpeta" : "COPIA:Crear carpeta", 1, path,
                           contenido);
  }

  DiscoPrueba d;  // EXT3 active at 132, FAT mirror after it
};

TEST_F(Bitacora, UnRegistroVaAlPrimerSlotConTodosSusCampos) {
  registrar(1);
  registrar(0);
  Log activo = leer<Log>(ext3(d.inicio_activa()).log(1));
  EXPECT_EQ(activo.texto(Log::estado), "1");
  EXPECT_EQ(activo.texto(Log::tipo_operacion), "Crear carpeta");
  EXPECT_EQ(activo.texto(Log::es_carpeta), "1");
  EXPECT_EQ(activo.texto(Log::path), "dk://");
  EXPECT_EQ(activo.texto(Log::contenido), "Carpeta creada: a");
  EXPECT_EQ(activo.texto(Log::fecha_transaccion), "05/03/13 14:07");

  Log copia = leer<Log>(fat(d.inicio_raid()).log(1));
  // Starting from the whole active record and changing only the type makes the comparison cover
  // every other field too.
  Log esperado = activo;
  esperado.poner(Log::tipo_operacion, "COPIA:Crear carpeta");
  EXPECT_EQ(copia, esperado);
}

TEST_F(Bitacora, UnRegistroDescuentaSuSlotDeLosContadores) {
  registrar(1);
  registrar(0);
  EXPECT_EQ(leer<Superbloque>(d.inicio_activa()).numero(Superbloque::logs_libres), 1455);
  // This field still reads 0 after a record: the EXT3 slot is worked out from logs_libres, not
  // from here.
  EXPECT_EQ(leer<Superbloque>(d.inicio_activa()).texto(Superbloque::siguiente_log_libre), "0");
  Boot boot = leer<Boot>(d.inicio_raid());
  // The first record took slot 1, so the next is 2; 1424 free and 1 used account for 1425 slots.
  EXPECT_EQ(boot.numero(Boot::siguiente_log_libre), 2);
  EXPECT_EQ(boot.numero(Boot::logs_libres), 1424);
  EXPECT_EQ(boot.numero(Boot::logs_usados), 1);
}

// A stop between a record's write and its counters' leaves the record in its slot and
// the counters as they were: never counters moved for a record that is not there.
TEST_F(Bitacora, UnCorteTrasElRegistroDejaElRegistroYLosContadoresSinMover) {
  for (int selector : {1, 0}) {
    SCOPED_TRACE(selector != 0 ? "EXT3 activa" : "FAT espejo");
    const bool ext3_lado = selector != 0;
    const long long inicio = ext3_lado ? d.inicio_activa() : d.inicio_raid();
    registrar(selector);
    const long long cabecera = ext3_lado ? Superbloque::kTamano : Boot::kTamano;
    // Only the header with the counters is kept for comparison, because the slot itself is
    // expected to change.
    const std::vector<unsigned char> antes(d.bytes().begin() + inicio,
                                           d.bytes().begin() + inicio + cabecera);
    // The next record makes its slot write first and its counter write second; the second one
    // fails, and nothing of it is stored.
    d.entorno().fallar_escritura = 2;
    d.entorno().fallar_sin_guardar = true;
    EXPECT_ANY_THROW(registrar(selector, "Carpeta creada: b"));
    // Disarmed before the next round, whose first record has to succeed.
    d.entorno().fallar_escritura = 0;
    d.entorno().fallar_sin_guardar = false;
    const long long slot2 = ext3_lado ? ext3(inicio).log(2) : fat(inicio).log(2);
    EXPECT_EQ(leer<Log>(slot2).texto(Log::contenido), "Carpeta creada: b");
    EXPECT_TRUE(std::equal(antes.begin(), antes.end(), d.bytes().begin() + inicio));
  }
}

TEST_F(Bitacora, ElSiguienteSlotLibreSigueALosUsados) {
  EXPECT_EQ(siguiente_libre(d, 1), 1);
  EXPECT_EQ(siguiente_libre(d, 0), 1);
  registrar(1);
  registrar(1);
  EXPECT_EQ(siguiente_libre(d, 1), 3);
  // The mirror still offers slot 1, since each side keeps its own journal.
  EXPECT_EQ(siguiente_libre(d, 0), 1);
}

// EXT3 takes the slot its counters name when that slot is free and the one before it in
// use; otherwise it scans for the first free slot.
TEST_F(Bitacora, ElSlotExt3SaleDeLosContadoresSoloCuandoCuadranConLosSlots) {
  Ext3Layout l = ext3(d.inicio_activa());
  Log usado;
  // An estado of "1" is enough to make a slot count as used; the other fields can stay blank.
  usado.poner(Log::estado, "1");
  // The counters name slot n - libres + 1. With slots 1 to 3 used and n - 3 free that is 4, which
  // is taken directly. With n - 1 free it is 2, already used, so the scan finds 4. With only 1 and
  // 2 used and n - 3 free it is again 4, but slot 3 before it is free, so the scan gives 3.
  struct Caso {
    const char* que;
    std::vector<long long> usados;
    long long libres;
    // Zero means that no slot is free.
    int esperado;
  } casos[] = {
      {"los contadores cuadran", {1, 2, 3}, l.n - 3, 4},
      {"los contadores nombran un slot usado", {1, 2, 3}, l.n - 1, 4},
      {"el slot de antes esta libre", {1, 2}, l.n - 3, 3},
      {"contadores fuera de rango", {1}, -5, 2},
      {"un hueco que los contadores no ven", {2, 3}, l.n, 1},
      {"bitacora llena", {}, 0, 0},
  };
  const std::vector<unsigned char> limpio = d.bytes();
  for (const Caso& c : casos) {
    // Starts each case from the untouched image, or slots used by the previous case would still be
    // taken.
    d.bytes() = limpio;
    std::vector<long long> usados = c.usados;
    // The full case cannot list its slots in the table, so an expected 0 makes every slot from 1
    // to n used.
    if (c.esperado == 0) {
      for (long long k = 1; k <= l.n; ++k) usados.push_back(k);
    }
    for (long long k : usados) escribir(l.log(k), usado);
    // The superblock is read, changed and written back so that its other fields, which locate the
    // slots, stay valid.
    Superbloque sb = leer<Superbloque>(d.inicio_activa());
    sb.poner(Superbloque::logs_libres, c.libres);
    escribir(d.inicio_activa(), sb);
    EXPECT_EQ(siguiente_libre(d, 1), c.esperado) << c.que;
  }
}

TEST_F(Bitacora, UnaDescripcionLargaSeCortaAQuinientosSieteCaracteresYPuntos) {
  // 508 bytes are stored whole, while 509 become 507 and three dots, 510 in all; a cut text is
  // thus longer than the longest uncut one.
  struct Caso {
    std::size_t largo;
    std::string guardado;
  } casos[] = {
      {508, std::string(508, 'x')},
      {509, std::string(507, 'x') + "..."},
      {2000, std::string(507, 'x') + "..."},
  };
  for (const Caso& c : casos) {
    Log log = Bitacora_construir("Crear archivo", 0, "dk://", std::string(c.largo, 'x'), kFecha);
    EXPECT_EQ(log.texto(Log::contenido), c.guardado) << c.largo;
  }
}

TEST_F(Bitacora, UnaDescripcionSeMideHastaSuPrimerByteNuloODel) {
  std::string con_del = "abc";
  // Appended on its own because in a single literal the letters "def" are hex digits and would be
  // read as part of the escape.
  con_del += '\x7f';
  con_del += "def";
  EXPECT_EQ(Bitacora_construir("Crear archivo", 0, "dk://", con_del, kFecha).texto(Log::contenido),
            "abc");
}

TEST_F(Bitacora, UnaRutaLargaGuardaSusPrimeros642Bytes) {
  std::string ruta = "dk://";
  while (ruta.size() < 700) ruta += "carpeta/";
  // 700 bytes go past the 642 that the field keeps, so the end of the path must be lost.
  ruta.resize(700);
  registrar(1, "Carpeta creada: a", ruta);
  Log log = leer<Log>(ext3(d.inicio_activa()).log(1));
  EXPECT_EQ(log.texto(Log::path), ruta.substr(0, 642));
  // A path that holds a NUL keeps what lies before it, as a text field does.
  Log con_nulo = Bitacora_construir("Crear carpeta", 1, std::string("dk://a\0b", 8), "", kFecha);
  EXPECT_EQ(con_nulo.texto(Log::path), "dk://a");
}

TEST_F(Bitacora, UnaBitacoraExt3LlenaNoEscribeNada) {
  Ext3Layout l = ext3(d.inicio_activa());
  Log usado;
  usado.poner(Log::estado, "1");
  // Slots and counters are both made full, since with a free slot left the scan would find it
  // whatever the counters say.
  for (long long k = 1; k <= l.n; ++k) escribir(l.log(k), usado);
  Superbloque sb = leer<Superbloque>(d.inicio_activa());
  sb.poner(Superbloque::logs_libres, 0);
  escribir(d.inicio_activa(), sb);

  auto antes = d.bytes();
  EXPECT_EQ(siguiente_libre(d, 1), 0);
  EXPECT_FALSE((siguiente_libre(d, 1) != 0));
  // A full journal is no error: the call returns normally and the record is dropped, leaving the
  // whole image byte for byte the same.
  registrar(1);
  EXPECT_EQ(d.bytes(), antes);
}

TEST_F(Bitacora, UnaBitacoraFatLlenaNoEscribeNada) {
  FatLayout l = fat(d.inicio_raid());
  Boot boot = leer<Boot>(d.inicio_raid());
  // On FAT the boot record alone decides the slot, so the slots themselves are left unfilled. The
  // value n + 1, one past the last slot, is the valid way to say full.
  boot.poner(Boot::siguiente_log_libre, l.n + 1);
  boot.poner(Boot::logs_libres, 0);
  boot.poner(Boot::logs_usados, l.n);
  escribir(d.inicio_raid(), boot);

  auto antes = d.bytes();
  EXPECT_EQ(siguiente_libre(d, 0), 0);
  EXPECT_FALSE((siguiente_libre(d, 0) != 0));
  registrar(0);
  EXPECT_EQ(d.bytes(), antes);
}

TEST_F(Bitacora, LosContadoresNoSalenDeCeroAN) {
  // Counters that already sit at their bounds stay there after a record.
  FatLayout l = fat(d.inicio_raid());
  Boot boot = leer<Boot>(d.inicio_raid());
  // siguiente_log_libre is left at 1, so the record still has a slot to go to while the free count
  // is already 0 and the used count already n.
  boot.poner(Boot::logs_libres, 0);
  boot.poner(Boot::logs_usados, l.n);
  escribir(d.inicio_raid(), boot);
  Superbloque sb = leer<Superbloque>(d.inicio_activa());
  // Zero free names slot n + 1, which does not exist; the scan then finds slot 1 free and the
  // record is written all the same.
  sb.poner(Superbloque::logs_libres, 0);
  escribir(d.inicio_activa(), sb);

  registrar(1);
  registrar(0);
  EXPECT_EQ(leer<Superbloque>(d.inicio_activa()).numero(Superbloque::logs_libres), 0);
  boot = leer<Boot>(d.inicio_raid());
  EXPECT_EQ(boot.numero(Boot::logs_libres), 0);
  EXPECT_EQ(boot.numero(Boot::logs_usados), l.n);
  EXPECT_EQ(boot.numero(Boot::siguiente_log_libre), 2);
}

TEST_F(Bitacora, UnSiguienteLogLibreFueraDeLaBitacoraEsUnDiscoDanado) {
  long long n = fat(d.inicio_raid()).n;
  // Valid values run from 1 to n + 1, so these are the one just below, a negative one and the one
  // just above.
  for (long long valor : {0LL, -3LL, n + 2}) {
    Boot boot = leer<Boot>(d.inicio_raid());
    boot.poner(Boot::siguiente_log_libre, valor);
    escribir(d.inicio_raid(), boot);
    auto antes = d.bytes();
    EXPECT_THROW(siguiente_libre(d, 0), DiscoDanado) << valor;
    EXPECT_THROW(registrar(0), DiscoDanado) << valor;
    // The bad value has to be caught before the first write, so the image stays as it was.
    EXPECT_EQ(d.bytes(), antes) << valor;
  }
}

TEST_F(Bitacora, UnSuperbloqueDanadoEsUnDiscoDanado) {
  Superbloque sb = leer<Superbloque>(d.inicio_activa());
  // A journal start that does not fit the partition must be refused when the layout is read,
  // before any slot offset is derived from it.
  sb.poner(Superbloque::inicio_bitacora, 99999999);
  escribir(d.inicio_activa(), sb);
  auto antes = d.bytes();
  EXPECT_THROW(registrar(1), DiscoDanado);
  EXPECT_EQ(d.bytes(), antes);
}

}  // namespace
}  // namespace tovarn
