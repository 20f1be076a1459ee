// Repairing a whole disk: for each kind of damage, on both kinds of active disk, the
// repair must leave a disk the verifier finds sound, both partitions holding the tree
// they should, the FAT user and password and every readable journal record kept; what
// cannot be repaired, or written, leaves the disk as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "disco/disco_abierto.h"
#include "imagen/imagen_memoria.h"
#include "menus/reparar.h"
#include "registros/ext3.h"
#include "registros/ext3_layout.h"
#include "registros/fat.h"
#include "registros/fat_layout.h"
#include "registros/log.h"
#include "reparacion/arbol.h"
#include "reparacion/entradas.h"
#include "reparacion/recuento.h"
#include "reparacion/reparar.h"
#include "support/arbol_particiones.h"
#include "support/cambio_prueba.h"
#include "support/disco_prueba.h"
#include "support/fuzz_directorio.h"
#include "verificador/verificador.h"

namespace tovarn::prueba {
namespace {

using reparacion::Reparacion;
using Resultado = Reparacion::Resultado;

constexpr const char* kRuta = kRutaDisco;
constexpr const char* kFecha = kFechaCambios;

// The disk every case starts from: a FAT partition protected by "ana" / "clave", and a
// small tree paired on both partitions with its journal records.
const Bytes& disco_base(bool ext3_activa) {
  // Built once per family and kept for the rest of the run, since the tests ask for it again and
  // again. A std::map never moves its elements, so the returned reference stays good when the
  // other family is added. Callers copy the bytes before damaging them.
  static std::map<bool, Bytes> hechos;
  auto it = hechos.find(ext3_activa);
  if (it != hechos.end()) return it->second;
  const std::vector<CambioPrueba> arbol = {
      {TipoCambio::kCrearCarpeta, {}, "docs", ""},
      {TipoCambio::kCrearArchivo, {"docs"}, "a", "hola"},
      {TipoCambio::kCrearCarpeta, {"docs"}, "sub", ""},
      {TipoCambio::kCrearArchivo, {"docs", "sub"}, "b", "bb"},
      {TipoCambio::kCrearArchivo, {"docs"}, "largo", std::string(300, 'l')},
      {TipoCambio::kCrearArchivo, {}, "nota", "x"},
  };
  return hechos[ext3_activa] = disco_con_cambios(ext3_activa, arbol, "1\nana\nclave\n");
}

Lado lado_ext3(bool ext3_activa) {
  return ext3_activa ? Lado::kActiva : Lado::kEspejo;
}
Lado lado_fat(bool ext3_activa) {
  return ext3_activa ? Lado::kEspejo : Lado::kActiva;
}

// Where things lie on the disk as it stands in `e`.
struct Sitios {
  // Held by reference, and the methods that locate something open the disk afresh, so they see
  // damage already done. An offset is therefore best taken before the entry it belongs to is
  // broken.
  EntornoMemoria& e;
  bool ext3_activa;

  long long inicio(Lado lado) {
    DiscoAbierto d(e, kDisco);
    return d.particion(lado).inicio;
  }
  Ext3Layout ext3() {
    DiscoAbierto d(e, kDisco);
    return abrir_ext3(d.imagen(), d.particion(lado_ext3(ext3_activa)).inicio);
  }
  FatLayout fat() {
    DiscoAbierto d(e, kDisco);
    return abrir_fat(d.imagen(), d.particion(lado_fat(ext3_activa)).inicio);
  }
  // EXT3: the inode of the entry at `ruta`; FAT: its table record.
  long long numero(Lado lado, const std::string& ruta) {
    // The number comes from the tree the partition itself yields, so the path must still be
    // readable on that side. A missing path fails the test without stopping it, and 0 is returned
    // in place of following a null node.
    DiscoAbierto d(e, kDisco);
    reparacion::ArbolParticion a = reparacion::leer_arbol(d, lado);
    const reparacion::Nodo* n = a.raiz.buscar(reparacion::partir_ruta(ruta));
    EXPECT_NE(n, nullptr) << ruta;
    return n != nullptr ? n->numero : 0;
  }
  long long inodo(const std::string& ruta) {
    return ext3().inodo(numero(lado_ext3(ext3_activa), ruta));
  }
  long long tabla(const std::string& ruta) {
    return fat().tabla(numero(lado_fat(ext3_activa), ruta));
  }
  // Writes the bytes as they are, with no terminator and no check of the end: the text must fit
  // between `offset` and the end of the image.
  void poner(long long offset, const std::string& texto) {
    std::copy(texto.begin(), texto.end(), e.bytes(kRuta).begin() + offset);
  }
  void ceros(long long offset, long long n) { std::fill_n(e.bytes(kRuta).begin() + offset, n, 0); }
  // A field of the record at `offset` written with `texto`, padded with zeros.
  void campo(long long offset, const Campo& c, const std::string& texto) {
    ceros(offset + static_cast<long long>(c.offset), static_cast<long long>(c.ancho));
    poner(offset + static_cast<long long>(c.offset), texto);
  }
  // The span starts at the record, because a Campo's offset counts from the start of its record
  // and not from the start of the image.
  long long numero_en(long long offset, const Campo& c) {
    const Bytes& b = e.bytes(kRuta);
    return leer_numero_campo(std::span<const unsigned char>(
                                 b.data() + offset, b.size() - static_cast<std::size_t>(offset)),
                             c);
  }
  // A change made on one partition only, as no program step makes it: `nodo` replaces
  // the entry of its name in the folder.
  void cambiar_solo(Lado lado, const std::vector<std::string>& carpeta,
                    const reparacion::Nodo& nodo) {
    // The order matters: the old entry goes first, the counters are then worked out again from the
    // tree that remains, and the new entry is put on a partition whose counts agree with its
    // contents. The result of the removal is ignored because a new name, such as docs/nuevo, has
    // nothing to remove.
    DiscoAbierto d(e, kDisco);
    reparacion::quitar_entrada(d, lado, carpeta, nodo.nombre, kFecha);
    reparacion::recontar(d, lado, reparacion::leer_arbol(d, lado));
    reparacion::poner_entrada(d, lado, carpeta, nodo, kFecha);
  }
};

// Everything else keeps Nodo's defaults, which the cases below rely on to mean a file. There is no
// record number to give, as the node describes an entry not yet on the disk.
reparacion::Nodo archivo(const std::string& nombre, const std::string& contenido) {
  reparacion::Nodo n;
  n.nombre = nombre;
  n.contenido = contenido;
  return n;
}

// One kind of damage. `nombre` becomes part of a test name, so it must be unique and made of
// letters, digits and underscores. `danar` edits the image in place, `esperado` turns the
// undamaged tree into the one both partitions must end with, and `linea` is looked for as a
// fragment of the printed text, not as a whole line.
struct Caso {
  const char* nombre;
  std::function<void(Sitios&)> danar;
  std::function<void(Arbol&, bool ext3_activa)> esperado;  // from the base tree
  const char* linea = nullptr;                             // a line the repair must print, when set
};

// For damage that must cost nothing: the repaired tree is the base tree.
void igual(Arbol&, bool) {}

// The entry counts in the expected lines follow from the base tree: docs holds a, sub, sub/b and
// largo, hence 4, and docs/sub holds b, hence 1. Adding an entry to that tree means changing these
// texts too.
std::vector<Caso> casos() {
  return {
      {"inodo_roto", [](Sitios& s) { s.ceros(s.inodo("docs/a"), Inodo::kTamano / 2); }, igual,
       "EXT3: se quito /docs/a (no se puede leer"},
      {"tabla_rota", [](Sitios& s) { s.ceros(s.tabla("docs/a"), Tabla::kTamano / 2); }, igual,
       "FAT: se copio el archivo /docs/a desde EXT3"},
      {"carpeta_rota_en_ext3", [](Sitios& s) { s.ceros(s.inodo("docs"), Inodo::kTamano / 2); },
       igual, "EXT3: se copio la carpeta /docs desde FAT (4 entradas dentro)"},
      {"carpeta_rota_en_fat", [](Sitios& s) { s.campo(s.tabla("docs/sub"), Tabla::tipo, "?"); },
       igual, "FAT: se copio la carpeta /docs/sub desde EXT3 (1 entrada dentro)"},
      {"raiz_rota", [](Sitios& s) { s.ceros(s.ext3().inodo(1), Inodo::kTamano / 2); }, igual,
       "EXT3: la particion se rehace entera"},
      {"superbloque_roto", [](Sitios& s) { s.ceros(s.ext3().inicio, Superbloque::kTamano / 2); },
       igual, "EXT3: la particion se rehace entera"},
      {"boot_roto",
       [](Sitios& s) {
         // Its second half: the counters and where the regions start; the protection
         // is in the first half and is kept.
         s.ceros(s.fat().inicio + Boot::kTamano / 2, Boot::kTamano - Boot::kTamano / 2);
       },
       igual, "FAT: la particion se rehace entera"},
      {"inodos_libres_de_mas",
       [](Sitios& s) {
         // One more than the true count. The tree is intact, so the repair has only to count again
         // and no entry moves.
         long long at = s.ext3().inicio;
         s.campo(at, Superbloque::inodos_libres,
                 std::to_string(s.numero_en(at, Superbloque::inodos_libres) + 1));
       },
       igual, "EXT3: contadores, mapas y registros sin uso recalculados"},
      {"bloques_libres_de_menos",
       [](Sitios& s) {
         long long at = s.fat().inicio;
         s.campo(at, Boot::bloques_libres,
                 std::to_string(s.numero_en(at, Boot::bloques_libres) - 3));
       },
       igual, "FAT: contadores, mapas y registros sin uso recalculados"},
      {"inodo_asignado_en_blanco",
       [](Sitios& s) {
         Ext3Layout l = s.ext3();
         // The map has one byte per inode, counted from 0 while inodes count from 1, so byte n - 1
         // belongs to inode n, the last. It is marked as taken while no entry is added to the
         // tree.
         s.e.bytes(kRuta)[static_cast<std::size_t>(l.bitmap_inodos() + l.n - 1)] = 1;
       },
       igual, "EXT3: contadores, mapas y registros sin uso recalculados"},
      {"cambio_solo_en_la_activa",
       [](Sitios& s) { s.cambiar_solo(Lado::kActiva, {"docs"}, archivo("nuevo", "solo aqui")); },
       [](Arbol& a, bool) { a["docs/nuevo"] = "solo aqui"; }, "se copio el archivo /docs/nuevo"},
      {"cambio_solo_en_el_espejo",
       [](Sitios& s) { s.cambiar_solo(Lado::kEspejo, {"docs"}, archivo("nuevo", "solo alli")); },
       igual, "se quito /docs/nuevo (no esta en el arbol que se conserva)"},
      {"arboles_distintos_y_sanos",
       [](Sitios& s) { s.cambiar_solo(Lado::kEspejo, {}, archivo("nota", "otra")); }, igual,
       "se quito /nota (distinta del arbol que se conserva)"},
      {"arboles_distintos_cambio_en_la_activa",
       [](Sitios& s) { s.cambiar_solo(Lado::kActiva, {}, archivo("nota", "otra")); },
       [](Arbol& a, bool) { a["nota"] = "otra"; }, nullptr},
      {"ranura_a_medias",
       [](Sitios& s) {
         // The record after the last, cut halfway through its write: its date is lost.
         Ext3Layout l = s.ext3();
         // Slots are numbered from 1 and fill in order, so the used ones are the total less the
         // free ones: with 10 slots and 4 free, 6 are used and the copy lands in slot 7. At least
         // one slot must be free, or the copy would fall outside the journal.
         long long usados = l.n - s.numero_en(l.inicio, Superbloque::logs_libres);
         Bytes& b = s.e.bytes(kRuta);
         std::copy_n(b.begin() + l.log(1), Log::kTamano / 2, b.begin() + l.log(usados + 1));
       },
       igual, "no se puede leer entera"},
      {"ranura_libre_con_basura",
       [](Sitios& s) {
         // The last slot is taken because the few records of the base disk do not reach it. The
         // text starts 100 bytes in, so the start of the slot stays blank and looking at that
         // alone would not find it.
         FatLayout l = s.fat();
         s.poner(l.log(l.n) + 100, "resto de un registro");
       },
       igual, "estaba libre y no en blanco: queda en blanco"},
      {"ambas_danadas",
       [](Sitios& s) {
         // Each partition loses a different entry, so neither can simply be copied over the other:
         // docs/a has to come from FAT and nota from EXT3. With both joined nothing is lost, hence
         // the unchanged tree.
         s.ceros(s.inodo("docs/a"), Inodo::kTamano / 2);
         s.ceros(s.tabla("nota"), Tabla::kTamano / 2);
       },
       igual, nullptr},
      {"ambas_pierden_la_misma_entrada",
       [](Sitios& s) {
         // docs/sub/b is made unreadable on both sides and is the one real loss. nota is broken in
         // FAT alone and must still come back from EXT3, so losing one entry must not cost the
         // others.
         long long inodo = s.inodo("docs/sub/b");
         long long tabla = s.tabla("docs/sub/b");
         s.ceros(inodo, Inodo::kTamano / 2);
         s.campo(tabla, Tabla::tipo, "xx");
         s.ceros(s.tabla("nota"), Tabla::kTamano / 2);
       },
       [](Arbol& a, bool) { a.erase("docs/sub/b"); },
       "Perdida: el archivo /docs/sub/b no se puede leer en ninguna particion"},
  };
}

struct Parametro {
  Caso caso;
  bool ext3_activa;
  bool huecos;  // the image tells its pages of zeros as holes, which the checks skip
};

// Two families, with and without holes, for each of the 18 cases: 72 tests. Nothing is built here,
// since the cases only carry functions that run inside the test body.
std::vector<Parametro> parametros() {
  std::vector<Parametro> p;
  for (bool ext3 : {true, false}) {
    for (bool huecos : {false, true}) {
      for (const Caso& c : casos()) p.push_back({c, ext3, huecos});
    }
  }
  return p;
}

// The suffixes keep the four variants of a case apart, as GoogleTest requires unique names:
// inodo_roto gives inodo_roto_ext3, inodo_roto_ext3_huecos, inodo_roto_fat and
// inodo_roto_fat_huecos.
std::string nombre_de(const ::testing::TestParamInfo<Parametro>& info) {
  return std::string(info.param.caso.nombre) + (info.param.ext3_activa ? "_ext3" : "_fat") +
         (info.param.huecos ? "_huecos" : "");
}

// GoogleTest finds this by its name and argument, so it must stay in the namespace of Parametro.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Parametro& p, std::ostream* os) {
  *os << p.caso.nombre << (p.ext3_activa ? " (EXT3 activa)" : " (FAT activa)")
      << (p.huecos ? ", with holes" : "");
}

// Gives the findings as indented text for failure messages and leaves the verdict in `v`, so one
// pass of the verifier serves both.
std::string hallazgos(EntornoMemoria& e, Verificacion& v) {
  std::string h;
  v = verificar_disco(kDisco, e, [&](std::string_view l) { h += "  " + std::string(l) + "\n"; });
  return h;
}

class Reparar : public ::testing::TestWithParam<Parametro> {};

TEST_P(Reparar, DejaElDiscoSanoConElArbolQueDebeYSinRegistrosNuevos) {
  const Parametro& p = GetParam();
  const Bytes& base = disco_base(p.ext3_activa);
  EntornoMemoria e;
  e.con_huecos = p.huecos;
  e.bytes(kRuta) = base;
  Sitios s{e, p.ext3_activa};
  p.caso.danar(s);
  Verificacion antes;
  std::string danos = hallazgos(e, antes);
  // Guards the rest of the test: if the verifier did not notice the damage, a sound disk
  // afterwards would prove nothing about the repair.
  ASSERT_EQ(antes.veredicto, Veredicto::kConProblemas) << "the damage is not seen";

  std::vector<std::string> lineas;
  Reparacion r = reparacion::reparar_disco(kDisco, e, kFecha,
                                           [&](std::string_view l) { lineas.emplace_back(l); });
  std::string todas;
  for (const std::string& l : lineas) todas += "  " + l + "\n";
  ASSERT_EQ(r.resultado, Resultado::kReparado)
      << "findings before:\n"
      << danos << "lines:\n"
      << todas << (r.quedan.empty() ? "" : "left: " + r.quedan.front());
  // One line for each repair made, so the count told to the user and the lines shown cannot drift
  // apart.
  EXPECT_EQ(r.arreglos, static_cast<long long>(lineas.size()));
  EXPECT_GT(r.bytes_escritos, 0);

  Verificacion despues;
  std::string quedan = hallazgos(e, despues);
  EXPECT_EQ(despues.veredicto, Veredicto::kSano) << quedan << "lines:\n" << todas;
  const Bytes& img = e.bytes(kRuta);
  // The expected tree starts from the undamaged EXT3 side and both partitions are compared with
  // it. Comparing them only with each other would pass if both had lost the same entry.
  Arbol esperado = arbol_ext3(base);
  p.caso.esperado(esperado, p.ext3_activa);
  EXPECT_EQ(arbol_ext3(img), esperado) << "EXT3:\n" << mostrar(arbol_ext3(img)) << todas;
  EXPECT_EQ(arbol_fat(img), esperado) << "FAT:\n" << mostrar(arbol_fat(img)) << todas;
  // Checked for every case, since rebuilding the FAT partition whole writes its boot record again
  // and could drop the protection.
  EXPECT_EQ(boot(img).texto(Boot::usuario), "ana");
  EXPECT_EQ(boot(img).texto(Boot::password), "clave");
  // Equality works in both directions: no readable record may be lost, and the repair may not add
  // one of its own.
  EXPECT_EQ(registros(bitacora_ext3(img)), registros(bitacora_ext3(base)));
  EXPECT_EQ(registros(bitacora_fat(img)), registros(bitacora_fat(base)));
  if (p.caso.linea != nullptr) {
    EXPECT_NE(todas.find(p.caso.linea), std::string::npos) << todas;
  }
  for (const std::string& l : lineas) {
    EXPECT_EQ(l.find("clave"), std::string::npos) << "the password is never printed";
  }
}

INSTANTIATE_TEST_SUITE_P(Danos, Reparar, ::testing::ValuesIn(parametros()), nombre_de);

class RepararDisco : public ::testing::TestWithParam<bool> {
 protected:
  bool ext3_activa() const { return GetParam(); }
  // `lineas` may be null when a test looks only at the result. Otherwise the lines are appended,
  // so the caller starts with an empty string.
  Reparacion reparar(EntornoMemoria& e, std::string* lineas = nullptr) {
    return reparacion::reparar_disco(kDisco, e, kFecha, [&](std::string_view l) {
      if (lineas != nullptr) *lineas += std::string(l) + "\n";
    });
  }
};

TEST_P(RepararDisco, UnDiscoSanoNoSeEscribe) {
  EntornoMemoria e;
  e.bytes(kRuta) = disco_base(ext3_activa());
  e.escrituras = 0;
  std::string lineas;
  Reparacion r = reparar(e, &lineas);
  EXPECT_EQ(r.resultado, Resultado::kSano);
  EXPECT_EQ(lineas, "");
  EXPECT_EQ(e.escrituras, 0);
  EXPECT_EQ(e.bytes(kRuta), disco_base(ext3_activa()));
}

TEST_P(RepararDisco, UnCambioCortadoQuedaHechoODeshechoEnAmbasParticiones) {
  const Bytes& base = disco_base(ext3_activa());
  const CambioPrueba cambio{TipoCambio::kCrearArchivo, {"docs"}, "c", "contenido"};
  // Writes reach the image in their turn: the k-th counted is the change's k-th.
  EntornoMemoria corte;
  corte.bytes(kRuta) = base;
  const long long antes_de_escribir = corte.escrituras;
  // A first run without a cut gives the number of writes to try and the finished tree. Were it 10
  // writes, the loops below would make 20 repairs: a cut in each write, with and without the extra
  // damage.
  ASSERT_TRUE(aplicar_cambio(corte, kDisco, ext3_activa(), cambio, kFecha));
  const long long escrituras = corte.escrituras - antes_de_escribir;
  Arbol antes = arbol_ext3(base);
  Arbol despues = arbol_ext3(corte.bytes(kRuta));
  long long recuperados_con_contador = 0;
  for (long long k = 1; k <= escrituras; ++k) {
    for (bool contador : {false, true}) {
      // Cut during write k: it keeps its first half, and no later write reaches the image.
      corte.bytes(kRuta) = base;
      // Counted from this moment, not from the start of the environment: k = 1 is the first write
      // of the change. The result of the change is not checked, since failing is what it is meant
      // to do here.
      corte.fallar_escritura = k;
      aplicar_cambio(corte, kDisco, ext3_activa(), cambio, kFecha);
      corte.fallar_escritura = 0;
      // The repair gets an environment of its own, where no failure is set and nothing is left
      // over from the cut.
      EntornoMemoria e;
      e.bytes(kRuta) = corte.bytes(kRuta);
      if (contador) {
        // Besides, a counter off: the recovery alone does not leave the disk sound.
        Sitios s{e, ext3_activa()};
        long long at = s.ext3().inicio;
        s.campo(at, Superbloque::inodos_libres,
                std::to_string(s.numero_en(at, Superbloque::inodos_libres) + 7));
      }
      std::string lineas;
      Reparacion r = reparar(e, &lineas);
      const std::string donde =
          "cut during write " + std::to_string(k) + (contador ? ", a counter off" : "");
      // Sound is accepted as well as repaired, because a cut may leave nothing to put right. The
      // verifier is asked separately below, so the repair's own word is not what decides.
      EXPECT_TRUE(r.resultado == Resultado::kReparado || r.resultado == Resultado::kSano)
          << donde << ": " << (r.quedan.empty() ? "" : r.quedan.front());
      Verificacion v;
      std::string quedan = hallazgos(e, v);
      EXPECT_EQ(v.veredicto, Veredicto::kSano) << donde << "\n" << quedan << lineas;
      const Bytes& img = e.bytes(kRuta);
      EXPECT_EQ(arbol_ext3(img), arbol_fat(img)) << donde;
      // Either tree will do, as the cut may come before or after the point where the change can be
      // finished. A mixture will not, and the check above requires both partitions to agree on the
      // same one.
      EXPECT_TRUE(arbol_ext3(img) == antes || arbol_ext3(img) == despues)
          << donde << ":\n"
          << mostrar(arbol_ext3(img));
      // Counts the runs where the recovery and the ordinary repair both had work. Without the
      // check after the loops, the test could pass with the two never having met.
      if (contador && lineas.find("Cambio interrumpido") != std::string::npos) {
        ++recuperados_con_contador;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(recuperados_con_contador, 0) << "the change is recovered beside other damage";
}

TEST_P(RepararDisco, UnCambioMarcadoQueNoSeRecuperaConservaElArbolDelLadoNoReescrito) {
  EntornoMemoria e;
  e.bytes(kRuta) = disco_base(ext3_activa());
  // Both records of deleting nota written, marked; nothing else of the change.
  e.fallar_escritura = e.escrituras + 3;
  // The failing write is dropped whole instead of leaving its first half, so the image stands
  // exactly as after the second write, the last of the two records.
  e.fallar_sin_guardar = true;
  aplicar_cambio(e, kDisco, ext3_activa(), {TipoCambio::kEliminarArchivo, {}, "nota", ""}, kFecha);
  e.fallar_escritura = 0;
  // Besides, docs/a reads otherwise on the active partition, which the marks say was
  // being rewritten: the recovery alone cannot leave the disk sound.
  Bytes& img = e.bytes(kRuta);
  const std::string hola = "hola";
  const std::string registro = "Contenido: hola";
  // The search starts at the active partition because the mirror holds the same text, and if it
  // came first on the disk its copy would be the one altered.
  auto desde = img.begin() + ubicacion(img).inicio_activa;
  auto hallado = img.end();
  for (auto it = desde; (it = std::search(it, img.end(), hola.begin(), hola.end())) != img.end();
       ++it) {
    // The journal also holds the word, inside "Contenido: hola", and altering it there would
    // damage a record and not the file. The 11 characters before each match are compared to tell
    // them apart, and the first condition keeps that step back from leaving the image.
    if (it - img.begin() < static_cast<long long>(registro.size() - hola.size()) ||
        !std::equal(registro.begin(), registro.end(), it - (registro.size() - hola.size()))) {
      hallado = it;
      break;
    }
  }
  ASSERT_NE(hallado, img.end());
  *(hallado + 2) = 'L';
  std::string lineas;
  Reparacion r = reparar(e, &lineas);
  EXPECT_EQ(r.resultado, Resultado::kReparado) << lineas;
  const Arbol ext3 = arbol_ext3(e.bytes(kRuta));
  EXPECT_EQ(ext3, arbol_fat(e.bytes(kRuta))) << lineas;
  // The altered file must come back from the mirror although the active partition is normally the
  // one kept. Whether nota is gone or still there is left open, so long as both sides agree.
  // Looking before `at` turns a missing file into a readable failure, not an exception.
  EXPECT_EQ(ext3.count("docs/a") ? ext3.at("docs/a") : "(ninguno)", "hola") << lineas;
}

TEST_P(RepararDisco, LoQueNoSePuedeDejarSanoNoSeEscribe) {
  EntornoMemoria e;
  e.bytes(kRuta) = disco_base(ext3_activa());
  // The header names a boot record elsewhere: nothing the repair mends.
  Sitios s{e, ext3_activa()};
  s.campo(0, Disco::inicio_mbr, "80");
  // This damage alone would be mended, as inodo_roto shows. Beside the header it must stay: the
  // repair writes all or nothing.
  s.ceros(s.inodo("docs/a"), Inodo::kTamano / 2);
  const Bytes danado = e.bytes(kRuta);
  Reparacion r = reparar(e);
  EXPECT_EQ(r.resultado, Resultado::kSinReparar);
  EXPECT_FALSE(r.quedan.empty());
  EXPECT_EQ(e.bytes(kRuta), danado);
}

TEST_P(RepararDisco, UnaEscrituraFallidaSeDice) {
  EntornoMemoria e;
  e.bytes(kRuta) = disco_base(ext3_activa());
  Sitios s{e, ext3_activa()};
  s.ceros(s.inodo("docs/a"), Inodo::kTamano / 2);
  e.fallar_escritura = 1;
  Reparacion r = reparar(e);
  EXPECT_EQ(r.resultado, Resultado::kNoEscribible);
  EXPECT_FALSE(r.motivo.empty());
}

TEST_P(RepararDisco, LosRechazosNoEscribenNada) {
  EntornoMemoria e;
  e.bytes(kRuta) = disco_base(ext3_activa());
  Sitios s{e, ext3_activa()};
  s.ceros(s.inodo("docs/a"), Inodo::kTamano / 2);
  const Bytes danado = e.bytes(kRuta);
  {
    // The block ends the other hold before the next checks, which would otherwise meet a disk in
    // use and never reach the refusals they are about.
    Reserva otra = e.reservar(kRuta);
    Reparacion r = reparar(e);
    EXPECT_EQ(r.resultado, Resultado::kNoVerificable);
    EXPECT_EQ(r.verificacion.veredicto, Veredicto::kEnUso);
  }
  e.negar_escritura = true;
  EXPECT_EQ(reparar(e).resultado, Resultado::kSoloLectura);
  e.negar_escritura = false;
  Reparacion falta = reparacion::reparar_disco("otro", e, kFecha, [](std::string_view) {});
  EXPECT_EQ(falta.verificacion.veredicto, Veredicto::kNoExiste);
  Reparacion mal = reparacion::reparar_disco("a/b", e, kFecha, [](std::string_view) {});
  EXPECT_EQ(mal.verificacion.veredicto, Veredicto::kNombreNoValido);
  EXPECT_EQ(e.bytes(kRuta), danado);
  // Asked after all the refusals, so a hold kept by any of those ways out would show here.
  EXPECT_FALSE(e.reservada(kRuta)) << "the hold is given back";
}

TEST_P(RepararDisco, LaConsolaDiceCadaArregloYLoQueSeEscribio) {
  EntornoMemoria e;
  auto correr = [&e](std::string& salida) {
    std::istringstream in;
    std::ostringstream out;
    // The input is empty: the repair must finish without asking anything.
    Consola c(in, out);
    int estado = reparar_en_consola(kDisco, c, e);
    salida = out.str();
    return estado;
  };
  std::string salida;
  e.bytes(kRuta) = disco_base(ext3_activa());
  EXPECT_EQ(correr(salida), kReparacionSana);
  EXPECT_EQ(salida, "El disco dk esta sano: no se escribio nada\n");

  Sitios s{e, ext3_activa()};
  long long at = s.ext3().inicio;
  s.campo(at, Superbloque::inodos_libres,
          std::to_string(s.numero_en(at, Superbloque::inodos_libres) + 1));
  e.negar_escritura = true;
  EXPECT_EQ(correr(salida), kReparacionImposible);
  EXPECT_EQ(salida, "Error: el disco dk no se puede escribir\n");
  e.negar_escritura = false;

  e.fallar_escritura = 1;
  EXPECT_EQ(correr(salida), kReparacionIncompleta);
  EXPECT_EQ(salida.rfind("EXT3: contadores, mapas y registros sin uso recalculados desde su arbol\n"
                         "Error: no se pudo escribir la reparacion del disco dk (",
                         0),
            0u)
      << salida;
  e.fallar_escritura = 0;

  // The failed write may have left part of itself in the image, so the next run starts again from
  // the base disk. `at` still holds, because the base has the same layout.
  e.bytes(kRuta) = disco_base(ext3_activa());
  s.campo(at, Superbloque::inodos_libres,
          std::to_string(s.numero_en(at, Superbloque::inodos_libres) + 1));
  EXPECT_EQ(correr(salida), kReparacionSana);
  // One byte, because a count raised by one usually differs in its last digit: 93 read as 94 is
  // mended by writing the 3. A true count ending in 9 would carry, as 99 to 100, and touch more
  // bytes, so a change to the base tree or the disk's size can alter this text.
  EXPECT_EQ(salida,
            "EXT3: contadores, mapas y registros sin uso recalculados desde su arbol\n"
            "Reparado el disco dk: 1 problema encontrado, 1 arreglo, 1 byte escrito\n");
  EXPECT_EQ(correr(salida), kReparacionSana);
  EXPECT_EQ(salida, "El disco dk esta sano: no se escribio nada\n");
}

// An environment whose images, opened by path or through a hold, look before every
// access whether disk `kRuta` is still held: a second reservation and an opening for
// reading (a check running meanwhile) must both be refused. `otro` asks them: the same
// in-memory environment, or for real files a second EntornoPosix, whose descriptors are
// apart from this one's as another process's would be (flock locks belong to the open
// file, not to the process).
template <class Base>
class EntornoVigilado : public Base {
 public:
  // `otro` is kept by reference and must outlive this environment.
  explicit EntornoVigilado(EntornoImagenes& otro) : otro_(otro) {}
  EntornoVigilado() : otro_(*this) {}

  long long accesos = 0;
  long long libres = 0;  // accesses made while another could take or read the disk

  using Base::abrir;
  // A failed opening stays null with its reason in `estado`; only an image really opened is
  // wrapped.
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado) override {
    std::unique_ptr<ArchivoImagen> a = Base::abrir(ruta, estado);
    return a ? std::make_unique<Sonda>(std::move(a), *this) : nullptr;
  }
  // The hold itself is wrapped too, because images are also opened through it, and those accesses
  // would otherwise go unwatched.
  Reserva reservar(const std::string& ruta) override {
    Reserva r = Base::reservar(ruta);
    if (r.reserva) r.reserva = std::make_unique<ReservaVigilada>(std::move(r.reserva), *this);
    return r;
  }

 private:
  void mirar() {
    // When `otro` is this same environment, the questions below come back through the overrides
    // and could reach this function again. The flag stops that, and keeps the probes out of the
    // count.
    if (dentro_) return;
    dentro_ = true;
    ++accesos;
    Apertura estado = Apertura::kAbierta;
    // The trial reservation is a temporary that ends with this line. Kept any longer, it would
    // itself make the disk look held to the opening that follows, and a disk left free would be
    // missed.
    const bool reservable = otro_.reservar(kRuta).estado != EstadoReserva::kEnUso;
    const bool legible = otro_.abrir_lectura(kRuta, estado) != nullptr;
    if (reservable || legible) ++libres;
    dentro_ = false;
  }

  class Sonda : public ArchivoImagen {
   public:
    Sonda(std::unique_ptr<ArchivoImagen> a, EntornoVigilado& e) : a_(std::move(a)), e_(e) {}
    std::uint64_t tamano() const override { return a_->tamano(); }
    bool leer(std::uint64_t o, unsigned char* d, std::size_t n) override {
      e_.mirar();
      return a_->leer(o, d, n);
    }
    bool escribir(std::uint64_t o, const unsigned char* d, std::size_t n) override {
      e_.mirar();
      return a_->escribir(o, d, n);
    }
    bool poner_a_cero(std::uint64_t o, std::uint64_t n) override {
      e_.mirar();
      return a_->poner_a_cero(o, n);
    }
    // The check is made when the view is asked for; bytes read later through the pointer pass no
    // further check.
    bool ver(std::uint64_t o, std::size_t n, const unsigned char*& v) override {
      e_.mirar();
      return a_->ver(o, n, v);
    }
    // Forwarded without a look, like the size: releasing a view and announcing a read are not
    // counted as accesses to the content.
    void soltar_vista(std::uint64_t o, std::size_t n) override { a_->soltar_vista(o, n); }
    void anticipar(std::uint64_t o, std::size_t n) override { a_->anticipar(o, n); }
    Tramo con_datos(std::uint64_t o) override {
      e_.mirar();
      return a_->con_datos(o);
    }
    bool asegurar_espacio() override { return a_->asegurar_espacio(); }

   private:
    std::unique_ptr<ArchivoImagen> a_;
    // The environment must outlive its images, since each access goes back to it.
    EntornoVigilado& e_;
  };

  class ReservaVigilada : public ReservaImagen {
   public:
    ReservaVigilada(std::unique_ptr<ReservaImagen> r, EntornoVigilado& e)
        : r_(std::move(r)), e_(e) {}
    std::unique_ptr<ArchivoImagen> abrir_lectura() override {
      std::unique_ptr<ArchivoImagen> a = r_->abrir_lectura();
      return a ? std::make_unique<Sonda>(std::move(a), e_) : nullptr;
    }

   private:
    // Owning the real hold ties the two together: destroying the wrapper gives the disk back.
    std::unique_ptr<ReservaImagen> r_;
    EntornoVigilado& e_;
  };

  EntornoImagenes& otro_;
  bool dentro_ = false;
};

// Repairs disk kDisco of `e`, a watched environment, and checks that
// it was held at every access and given back at the end.
template <class E>
void reparar_vigilado(E& e, Resultado esperado) {
  Reparacion r = reparacion::reparar_disco(kDisco, e, kFecha, [](std::string_view) {});
  EXPECT_EQ(r.resultado, esperado) << r.verificacion.motivo;
  // With no access seen, the zero below would hold without having checked anything.
  EXPECT_GT(e.accesos, 0);
  EXPECT_EQ(e.libres, 0) << "of " << e.accesos << " accesses";
  EXPECT_EQ(e.reservar(kRuta).estado, EstadoReserva::kTomada) << "the hold is given back";
}

TEST_P(RepararDisco, ElDiscoSigueReservadoMientrasSeCompruebaYSeRepara) {
  for (const bool danado : {false, true}) {
    SCOPED_TRACE(danado ? "damaged" : "sound");
    Bytes bytes;
    {
      // The damage is done in a plain environment: Sitios opens the disk without a hold, and in a
      // watched one those openings would be counted as accesses to a free disk.
      EntornoMemoria m;
      m.bytes(kRuta) = disco_base(ext3_activa());
      Sitios s{m, ext3_activa()};
      if (danado) s.ceros(s.inodo("docs/a"), Inodo::kTamano / 2);
      bytes = m.bytes(kRuta);
    }
    const Resultado esperado = danado ? Resultado::kReparado : Resultado::kSano;
    {
      SCOPED_TRACE("in memory");
      EntornoVigilado<EntornoMemoria> e;
      e.bytes(kRuta) = bytes;
      reparar_vigilado(e, esperado);
    }
    {
      SCOPED_TRACE("real file");
      DirectorioDeTrabajo dir;
      // The disk's path is relative, so the folder it names must exist in the working directory
      // before the file can be created.
      std::filesystem::create_directory("sistema");
      // The stream is a temporary, closed at the end of the statement, so the whole image is in
      // the file before the repair opens it.
      std::ofstream(kRuta, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
      // Declared before `e`, which refers to it, so it is destroyed after it.
      EntornoPosix otro;
      EntornoVigilado<EntornoPosix> e(otro);
      reparar_vigilado(e, esperado);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Familias, RepararDisco, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Ext3Activa" : "FatActiva";
                         });

}  // namespace
}  // namespace tovarn::prueba
