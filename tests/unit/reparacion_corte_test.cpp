// Recovering a mirrored change cut by a power loss: for every kind of change on both
// kinds of active disk, the power is cut after each of the change's writes, and during
// each, and the recovery that runs when the disk is opened again must leave a disk the
// verifier finds sound, both partitions holding the same tree, and that tree the one
// before the change or the one after it. A change's first write is its first record,
// marked, and every later write comes after a mark, so no cut goes unseen: the
// recovery finds nothing to recover only where the change reached the image whole.
// Where a folder's listing spans several pieces, a cut between them leaves a rewrite of
// the lines torn; the half-changed side's listing is then rebuilt from the other
// partition plus or minus the change.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "disco/disco_abierto.h"
#include "imagen/imagen_memoria.h"
#include "reparacion/recuperacion.h"
#include "support/arbol_particiones.h"
#include "support/cambio_prueba.h"
#include "support/disco_prueba.h"
#include "verificador/verificador.h"

namespace tovarn::prueba {
namespace {

using reparacion::Recuperacion;
using Resultado = Recuperacion::Resultado;

struct Caso {
  const char* nombre;
  CambioPrueba cambio;
  // On the test tree with long listings at the root and in docs/ (disco_con_listas): a
  // folder's lines span several pieces, so a cut between the writes of their rewrite
  // leaves the first pieces new and the rest old, a line shifted across the seam, and
  // in places a name cut inside a two-byte character.
  bool listas = false;
};

// The test tree with, added to the root and to docs/, files whose names hold "ñ" (two
// bytes each), of lengths that put the pieces' seams at different points of them.
const Bytes& disco_con_listas(bool ext3_activa) {
  static std::map<bool, Bytes> hechos;
  auto it = hechos.find(ext3_activa);
  if (it != hechos.end()) return it->second;
  EntornoMemoria entorno;
  entorno.bytes(kRutaDisco) = disco_con_arbol(ext3_activa);
  const std::vector<std::string> nombres = {
      "ñandu", "mañana", "ñoñoñoñoño", "caña1", "pequeñoñ", "ñu", "leñador_ñ", "xñx", "otoño77",
  };
  for (const std::vector<std::string>& carpeta :
       {std::vector<std::string>{}, std::vector<std::string>{"docs"}}) {
    for (const std::string& n : nombres) {
      CambioPrueba c{TipoCambio::kCrearArchivo, carpeta, n, "t"};
      if (!aplicar_cambio(entorno, kDisco, ext3_activa, c, kFechaCambios)) {
        throw std::logic_error("the test tree with long listings could not be made");
      }
    }
  }
  return hechos[ext3_activa] = entorno.bytes(kRutaDisco);
}

std::vector<Caso> casos() {
  return {
      {"crear_carpeta", {TipoCambio::kCrearCarpeta, {"docs"}, "nueva", ""}},
      {"crear_archivo", {TipoCambio::kCrearArchivo, {"docs"}, "c", "contenido corto"}},
      {"crear_archivo_largo", {TipoCambio::kCrearArchivo, {"docs"}, "c", std::string(600, 'C')}},
      {"eliminar_archivo", {TipoCambio::kEliminarArchivo, {"docs"}, "a", ""}},
      {"eliminar_carpeta", {TipoCambio::kEliminarCarpeta, {}, "docs", ""}},
      {"eliminar_subcarpeta", {TipoCambio::kEliminarCarpeta, {"docs"}, "sub", ""}},
      {"renombrar", {TipoCambio::kRenombrar, {"docs"}, "a", "a2"}},
      {"editar_corto", {TipoCambio::kEditar, {"docs"}, "a", "nuevo texto"}},
      {"editar_largo", {TipoCambio::kEditar, {"docs"}, "largo", std::string(600, 'E')}},
      {"editar_a_largo", {TipoCambio::kEditar, {"docs"}, "a", std::string(520, 'e')}},
      {"eliminar_archivo_en_lista", {TipoCambio::kEliminarArchivo, {"docs"}, "a", ""}, true},
      {"eliminar_archivo_en_lista_de_la_raiz",
       {TipoCambio::kEliminarArchivo, {}, "nota", ""},
       true},
      {"eliminar_carpeta_en_lista_de_la_raiz",
       {TipoCambio::kEliminarCarpeta, {}, "docs", ""},
       true},
      {"eliminar_subcarpeta_en_lista", {TipoCambio::kEliminarCarpeta, {"docs"}, "sub", ""}, true},
      {"renombrar_en_lista", {TipoCambio::kRenombrar, {"docs"}, "a", "añoñaño"}, true},
      {"renombrar_en_lista_de_la_raiz", {TipoCambio::kRenombrar, {}, "nota", "nñ"}, true},
      {"renombrar_a_mas_corto_en_lista",
       {TipoCambio::kRenombrar, {"docs"}, "ñoñoñoñoño", "o"},
       true},
  };
}

struct Parametro {
  Caso caso;
  bool ext3_activa;
};

std::string nombre_de(const ::testing::TestParamInfo<Parametro>& info) {
  return std::string(info.param.caso.nombre) + (info.param.ext3_activa ? "_ext3" : "_fat");
}

std::vector<Parametro> parametros() {
  std::vector<Parametro> p;
  for (bool ext3 : {true, false}) {
    for (const Caso& c : casos()) p.push_back({c, ext3});
  }
  return p;
}

void PrintTo(const Parametro& p, std::ostream* os) {
  *os << p.caso.nombre << (p.ext3_activa ? " (EXT3 activa)" : " (FAT activa)");
}

class CorteDeEnergia : public ::testing::TestWithParam<Parametro> {};

TEST_P(CorteDeEnergia, LaRecuperacionDejaElArbolDeAntesODespuesEnAmbasParticiones) {
  const Parametro& p = GetParam();
  const Bytes& base =
      p.caso.listas ? disco_con_listas(p.ext3_activa) : disco_con_arbol(p.ext3_activa);
  // Writes reach the image in their turn: the k-th counted is the change's k-th.
  EntornoMemoria entorno;

  // The change whole, uncut: how many writes it makes, and the tree it leaves.
  entorno.bytes(kRutaDisco) = base;
  const Arbol antes = arbol_ext3(base);
  ASSERT_EQ(antes, arbol_fat(base));
  const long long antes_de_escribir = entorno.escrituras;
  ASSERT_TRUE(aplicar_cambio(entorno, kDisco, p.ext3_activa, p.caso.cambio, kFechaCambios));
  const long long escrituras = entorno.escrituras - antes_de_escribir;
  const Bytes completo = entorno.bytes(kRutaDisco);
  const Arbol despues = arbol_ext3(completo);
  ASSERT_EQ(despues, arbol_fat(entorno.bytes(kRutaDisco)));
  ASSERT_NE(antes, despues);
  ASSERT_GT(escrituras, 0);

  for (bool durante : {false, true}) {
    for (long long k = 1; k <= escrituras; ++k) {
      const std::string donde = std::string(p.caso.nombre) +
                                (p.ext3_activa ? " (EXT3 activa)" : " (FAT activa)") + ", corte " +
                                (durante ? "durante" : "tras") + " la escritura " +
                                std::to_string(k) + " de " + std::to_string(escrituras);
      entorno.bytes(kRutaDisco) = base;
      // Cut during write k: it keeps its first half. Cut after it: write k + 1 keeps
      // nothing. Either way no later write reaches the image.
      entorno.fallar_escritura = durante ? k : k + 1;
      entorno.fallar_sin_guardar = !durante;
      aplicar_cambio(entorno, kDisco, p.ext3_activa, p.caso.cambio, kFechaCambios);
      entorno.fallar_escritura = 0;
      const bool entero = entorno.bytes(kRutaDisco) == completo;

      Recuperacion r;
      {
        DiscoAbierto abierto(entorno, kDisco);
        r = reparacion::recuperar_cambio(abierto, kFechaCambios);
      }
      std::string hallazgos;
      Verificacion v = verificar_disco(kDisco, entorno, [&](std::string_view linea) {
        hallazgos += "  " + std::string(linea) + "\n";
      });
      const Bytes& img = entorno.bytes(kRutaDisco);
      const Arbol ext3 = arbol_ext3(img);
      const Arbol fat = arbol_fat(img);
      EXPECT_NE(r.resultado, Resultado::kDanado) << donde << ": " << r.motivo;
      EXPECT_NE(r.resultado, Resultado::kNoEscribible) << donde << ": " << r.motivo;
      // Nothing to recover only where every write of the change reached the image.
      EXPECT_EQ(r.resultado == Resultado::kNada, entero)
          << donde << ": resultado " << static_cast<int>(r.resultado);
      EXPECT_EQ(v.veredicto, Veredicto::kSano) << donde << ", el verificador (veredicto "
                                               << static_cast<int>(v.veredicto) << ") halla:\n"
                                               << hallazgos << v.motivo;
      EXPECT_EQ(ext3, fat) << donde << ", EXT3:\n" << mostrar(ext3) << "FAT:\n" << mostrar(fat);
      EXPECT_TRUE(ext3 == antes || ext3 == despues)
          << donde << ", el arbol no es el de antes ni el de despues:\n"
          << mostrar(ext3);
      if (r.resultado == Resultado::kCompletado) {
        EXPECT_EQ(ext3, despues) << donde;
      }
      if (r.resultado == Resultado::kDeshecho) {
        EXPECT_EQ(ext3, antes) << donde;
      }
      if (::testing::Test::HasFailure()) return;  // the first cut that fails says enough
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cambios, CorteDeEnergia, ::testing::ValuesIn(parametros()), nombre_de);

}  // namespace
}  // namespace tovarn::prueba
