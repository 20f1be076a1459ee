// Recovering an interrupted change when it cannot be done, and when writing it is cut:
// a disk with no mark is left alone; a record that makes no sense, or damage the
// interruption does not explain, leaves the image exactly as it was; a write-out that
// fails or is cut leaves the marks, and the next opening recovers; the disk menu tells
// the outcome once, before it first shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bitacora/bitacora.h"
#include "disco/disco_abierto.h"
#include "fat/particion.h"
#include "imagen/imagen_memoria.h"
#include "menus/menu_disco.h"
#include "registros/ext3.h"
#include "registros/log.h"
#include "reparacion/arbol.h"
#include "reparacion/entradas.h"
#include "reparacion/recuperacion.h"
#include "support/arbol_particiones.h"
#include "support/cambio_prueba.h"
#include "support/disco_prueba.h"
#include "verificador/verificador.h"

namespace tovarn::prueba {
namespace {

using reparacion::Recuperacion;
using Resultado = Recuperacion::Resultado;

const CambioPrueba kCrear{TipoCambio::kCrearCarpeta, {"docs"}, "nueva", ""};

Recuperacion recuperar(EntornoMemoria& entorno) {
  DiscoAbierto abierto(entorno, kDisco);
  return reparacion::recuperar_cambio(abierto, kFechaCambios);
}

bool sano(EntornoMemoria& entorno) {
  return verificar_disco(kDisco, entorno, [](std::string_view) {}).veredicto == Veredicto::kSano;
}

// Disk `ext3_activa` with `cambio` cut right after its write k.
void cortar(EntornoMemoria& entorno, bool ext3_activa, const CambioPrueba& cambio, long long k) {
  entorno.bytes(kRutaDisco) = disco_con_arbol(ext3_activa);
  entorno.fallar_escritura = k + 1;
  entorno.fallar_sin_guardar = true;
  aplicar_cambio(entorno, kDisco, ext3_activa, cambio, kFechaCambios);
  entorno.fallar_escritura = 0;
  entorno.fallar_sin_guardar = false;
}

class Recuperar : public ::testing::TestWithParam<bool> {};

TEST_P(Recuperar, UnDiscoSinMarcaNoSeToca) {
  EntornoMemoria entorno;
  entorno.bytes(kRutaDisco) = disco_con_arbol(GetParam());
  const Bytes antes = entorno.bytes(kRutaDisco);
  const long long escrituras = entorno.escrituras;
  EXPECT_EQ(recuperar(entorno).resultado, Resultado::kNada);
  EXPECT_EQ(entorno.escrituras, escrituras);
  EXPECT_EQ(entorno.bytes(kRutaDisco), antes);
}

// A side that journals several records marks only the last: a stop right after an
// earlier one, before its counters, leaves no mark and the counters one behind. Nothing
// of the change was written; the journal's counters are counted again, silently.
TEST_P(Recuperar, UnCorteTrasUnRegistroSinMarcaSoloCuentaDeNuevoSuBitacora) {
  for (Lado lado : {Lado::kActiva, Lado::kEspejo}) {
    SCOPED_TRACE(lado == Lado::kActiva ? "activa" : "espejo");
    EntornoMemoria entorno;
    entorno.bytes(kRutaDisco) = disco_con_arbol(GetParam());
    const Arbol arbol = arbol_ext3(entorno.bytes(kRutaDisco));
    int slot = 0;
    {
      DiscoAbierto abierto(entorno, kDisco);
      slot = Bitacora_nextfree(abierto, lado);
    }
    entorno.fallar_escritura = 2;
    entorno.fallar_sin_guardar = true;
    {
      DiscoAbierto abierto(entorno, kDisco);
      Log log = Bitacora_construir("Renombrar archivo", 0, "dk://docs/a", "nuevo nombre: a2",
                                   kFechaCambios);
      EXPECT_ANY_THROW(Bitacora_anotar(abierto, lado, log));
    }
    entorno.fallar_escritura = 0;
    entorno.fallar_sin_guardar = false;
    ASSERT_FALSE(sano(entorno));
    EXPECT_EQ(recuperar(entorno).resultado, Resultado::kNada);
    EXPECT_TRUE(sano(entorno));
    EXPECT_EQ(arbol_ext3(entorno.bytes(kRutaDisco)), arbol);
    EXPECT_EQ(arbol_fat(entorno.bytes(kRutaDisco)), arbol);
    DiscoAbierto abierto(entorno, kDisco);
    EXPECT_EQ(Bitacora_nextfree(abierto, lado), slot + 1);
  }
}

// A read of the image that fails, wherever it comes while the journals are looked at,
// is damage, told; nothing is written.
TEST_P(Recuperar, UnaLecturaQueFallaAlBuscarLasMarcasEsUnDano) {
  EntornoMemoria entorno;
  entorno.bytes(kRutaDisco) = disco_con_arbol(GetParam());
  const Bytes antes = entorno.bytes(kRutaDisco);
  const long long desde = entorno.lecturas;
  ASSERT_EQ(recuperar(entorno).resultado, Resultado::kNada);
  const long long lecturas = entorno.lecturas - desde;
  ASSERT_GT(lecturas, 0);
  for (long long k = 1; k <= lecturas; ++k) {
    SCOPED_TRACE("lectura " + std::to_string(k) + " de " + std::to_string(lecturas));
    entorno.fallar_lectura = k;
    const long long escrituras = entorno.escrituras;
    Recuperacion r = recuperar(entorno);
    entorno.fallar_lectura = 0;
    EXPECT_EQ(r.resultado, Resultado::kDanado);
    EXPECT_EQ(entorno.escrituras, escrituras);
    EXPECT_EQ(entorno.bytes(kRutaDisco), antes);
  }
}

// Partitions whose journals cannot be found hold no mark to recover: nothing is told
// and nothing written (the action that meets them tells the damage).
TEST_P(Recuperar, UnaParticionSinSentidoNoTieneNadaQueRecuperar) {
  struct Caso {
    const char* que;
    bool ext3;  // the EXT3 partition's superblock, or the FAT one's boot record
    std::size_t campo;
    std::string valor;
  };
  for (const Caso& caso : {
           Caso{"EXT3 sin inodos", true, Superbloque::cantidad_inodos.offset, "0"},
           Caso{"EXT3 con la bitacora en otro sitio", true, Superbloque::inicio_bitacora.offset,
                "7"},
           Caso{"FAT con las tablas en otro sitio", false, Boot::inicio_tablas.offset, "1"},
           Caso{"FAT mayor que la imagen", false, Boot::tamano_sistema.offset, "999999999"},
       }) {
    SCOPED_TRACE(caso.que);
    EntornoMemoria entorno;
    // A mark that would be recovered if its journal were read.
    cortar(entorno, GetParam(), kCrear, 4);
    Bytes& img = entorno.bytes(kRutaDisco);
    const Ubicacion u = ubicacion(img);
    const long long inicio = caso.ext3 == u.ext3_activa ? u.inicio_activa : u.inicio_raid;
    const auto at = img.begin() + inicio + static_cast<long long>(caso.campo);
    std::fill_n(at, 9, 0);  // every field here is nine bytes wide
    std::copy(caso.valor.begin(), caso.valor.end(), at);
    const Bytes antes = img;
    const long long escrituras = entorno.escrituras;
    EXPECT_EQ(recuperar(entorno).resultado, Resultado::kNada);
    EXPECT_EQ(entorno.escrituras, escrituras);
    EXPECT_EQ(img, antes);
  }
}

TEST_P(Recuperar, UnDanoQueLaInterrupcionNoExplicaNoEscribeNada) {
  EntornoMemoria entorno;
  cortar(entorno, GetParam(), kCrear, 4);
  // The root's file nota, untouched by the change, now reads otherwise on one side.
  Bytes& img = entorno.bytes(kRutaDisco);
  auto nota = std::search(img.begin(), img.end(), std::begin("zzz"), std::end("zzz") - 1);
  ASSERT_NE(nota, img.end());
  *nota = 'q';
  const Bytes antes = img;
  Recuperacion r = recuperar(entorno);
  EXPECT_EQ(r.resultado, Resultado::kDanado);
  EXPECT_FALSE(r.motivo.empty());
  EXPECT_EQ(entorno.bytes(kRutaDisco), antes);
}

TEST_P(Recuperar, UnRegistroMarcadoQueNoSeEntiendeNoEscribeNada) {
  EntornoMemoria entorno;
  cortar(entorno, GetParam(), kCrear, 4);
  Bytes& img = entorno.bytes(kRutaDisco);
  // The active record's description no longer names a folder.
  Ubicacion u = ubicacion(img);
  long long slot = -1;
  for (long long k = 0;; ++k) {
    long long at =
        (GetParam() ? u.inicio_ext3() + superbloque(img).numero(Superbloque::inicio_bitacora)
                    : u.inicio_fat() + boot(img).numero(Boot::inicio_log)) +
        k * Log::kTamano;
    if (img[static_cast<std::size_t>(at)] == '2') {
      slot = at;
      break;
    }
    ASSERT_LT(k, 100) << "no marked record";
  }
  const std::string raro = "Algo creado: x";
  std::fill_n(img.begin() + slot + Log::contenido.offset, Log::contenido.ancho, 0);
  std::copy(raro.begin(), raro.end(), img.begin() + slot + Log::contenido.offset);
  const Bytes antes = img;
  Recuperacion r = recuperar(entorno);
  EXPECT_EQ(r.resultado, Resultado::kDanado);
  EXPECT_EQ(entorno.bytes(kRutaDisco), antes);
}

TEST_P(Recuperar, UnaEscrituraQueFallaDejaLasMarcasYLaSiguienteAperturaRecupera) {
  EntornoMemoria entorno;
  cortar(entorno, GetParam(), kCrear, 6);
  entorno.fallar_escritura = 1;
  Recuperacion r = recuperar(entorno);
  entorno.fallar_escritura = 0;
  EXPECT_EQ(r.resultado, Resultado::kNoEscribible);
  r = recuperar(entorno);
  EXPECT_TRUE(r.resultado == Resultado::kCompletado || r.resultado == Resultado::kDeshecho);
  EXPECT_TRUE(sano(entorno));
  EXPECT_EQ(arbol_ext3(entorno.bytes(kRutaDisco)), arbol_fat(entorno.bytes(kRutaDisco)));
}

TEST_P(Recuperar, UnCorteMientrasSeEscribeLaRecuperacionSeRecuperaAlAbrirDeNuevo) {
  // Every write of the recovery itself, cut after it and during it.
  for (const CambioPrueba& cambio :
       {kCrear, CambioPrueba{TipoCambio::kEliminarCarpeta, {"docs"}, "sub", ""},
        CambioPrueba{TipoCambio::kEditar, {"docs"}, "largo", std::string(600, 'E')}}) {
    EntornoMemoria entorno;
    cortar(entorno, GetParam(), cambio, 7);
    const Bytes cortado = entorno.bytes(kRutaDisco);
    const long long antes = entorno.escrituras;
    Recuperacion entera = recuperar(entorno);
    ASSERT_NE(entera.resultado, Resultado::kDanado) << entera.motivo;
    const Arbol esperado = arbol_ext3(entorno.bytes(kRutaDisco));
    const long long escrituras = entorno.escrituras - antes;
    ASSERT_GT(escrituras, 1);
    for (bool durante : {false, true}) {
      for (long long k = 1; k <= escrituras; ++k) {
        const std::string donde = entera.cambio + ", corte " + (durante ? "durante" : "tras") +
                                  " la escritura " + std::to_string(k) + " de " +
                                  std::to_string(escrituras) + " de la recuperacion";
        entorno.bytes(kRutaDisco) = cortado;
        entorno.fallar_escritura = durante ? k : k + 1;
        entorno.fallar_sin_guardar = !durante;
        recuperar(entorno);
        entorno.fallar_escritura = 0;
        Recuperacion r = recuperar(entorno);
        EXPECT_NE(r.resultado, Resultado::kDanado) << donde << ": " << r.motivo;
        EXPECT_TRUE(sano(entorno)) << donde;
        EXPECT_EQ(arbol_ext3(entorno.bytes(kRutaDisco)), esperado) << donde;
        EXPECT_EQ(arbol_fat(entorno.bytes(kRutaDisco)), esperado) << donde;
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST_P(Recuperar, ElMenuDelDiscoDiceUnaVezQueCompletoElCambio) {
  DiscoPrueba d(GetParam() ? Orden::kExt3Fat : Orden::kFatExt3);
  {
    EntornoMemoria entorno;
    cortar(entorno, GetParam(), kCrear, 6);
    d.bytes() = entorno.bytes(kRutaDisco);
  }
  d.salida();
  d.entrada("7\n\n9\n");
  entrar_al_disco(d.ctx(), kDisco);
  const std::string s = d.salida();
  const std::string linea =
      "Se completo el ultimo cambio interrumpido: Crear carpeta /docs/nueva\n";
  ASSERT_EQ(s.substr(0, linea.size()), linea) << s;
  EXPECT_EQ(s.find("interrumpido", linea.size()), std::string::npos) << s;
  EXPECT_EQ(arbol_ext3(d.bytes()).count("docs/nueva/"), 1u);
  EXPECT_EQ(arbol_ext3(d.bytes()), arbol_fat(d.bytes()));
}

TEST_P(Recuperar, ElMenuDelDiscoDiceQueDeshizoUnaEdicionLarga) {
  DiscoPrueba d(GetParam() ? Orden::kExt3Fat : Orden::kFatExt3);
  {
    EntornoMemoria entorno;
    cortar(entorno, GetParam(), {TipoCambio::kEditar, {"docs"}, "largo", std::string(600, 'E')}, 5);
    d.bytes() = entorno.bytes(kRutaDisco);
  }
  d.salida();
  d.entrada("9\n");
  entrar_al_disco(d.ctx(), kDisco);
  const std::string s = d.salida();
  EXPECT_EQ(s.rfind("Se deshizo el ultimo cambio interrumpido: Editar archivo /docs/largo\n", 0),
            0u)
      << s;
  EXPECT_EQ(arbol_ext3(d.bytes()), arbol_ext3(disco_con_arbol(GetParam())));
}

TEST_P(Recuperar, ElMenuDelDiscoDiceElDanoOLaImagenQueNoSeEscribeYSeMuestraIgual) {
  struct Caso {
    bool danar;           // a file the change does not touch reads otherwise on one side
    long long fallar_en;  // the recovery's write that fails (0: none)
    std::string linea;
  };
  for (const Caso& caso : {Caso{true, 0, "Error: el disco esta dañado ("},
                           Caso{false, 1, "Error: el disco dk no se puede escribir\n"}}) {
    DiscoPrueba d(GetParam() ? Orden::kExt3Fat : Orden::kFatExt3);
    {
      EntornoMemoria entorno;
      cortar(entorno, GetParam(), kCrear, 6);
      d.bytes() = entorno.bytes(kRutaDisco);
    }
    if (caso.danar) {
      Bytes& img = d.bytes();
      auto z = std::search(img.begin(), img.end(), std::begin("zzz"), std::end("zzz") - 1);
      ASSERT_NE(z, img.end());
      *z = 'q';
    }
    const Bytes antes = d.bytes();
    d.salida();
    d.entrada("9\n");
    d.entorno().fallar_escritura = caso.fallar_en;
    entrar_al_disco(d.ctx(), kDisco);
    d.entorno().fallar_escritura = 0;
    const std::string s = d.salida();
    EXPECT_EQ(s.rfind(caso.linea, 0), 0u) << s;
    EXPECT_NE(s.find("Opciones de disco:"), std::string::npos) << s;
    EXPECT_NE(s.find("Desmontando disco...\n"), std::string::npos) << s;
    if (caso.danar) {
      EXPECT_EQ(d.bytes(), antes);
    } else {
      // The failed write-out left the marks: the next choice of the disk recovers.
      d.entrada("9\n");
      entrar_al_disco(d.ctx(), kDisco);
      EXPECT_EQ(d.salida().rfind("Se completo el ultimo cambio interrumpido: ", 0), 0u);
    }
  }
}

// Taking a FAT folder out takes every entry filed under it, at every depth, and only
// those: a folder's entries are filed by its name and depth, not linked from it.
TEST_P(Recuperar, QuitarUnaCarpetaFatQuitaTodoLoQueTieneDebajoYNadaMas) {
  struct Caso {
    std::vector<std::string> carpeta;
    std::string nombre;
    std::vector<std::string> quedan;  // the table's names left in use
  };
  const Lado lado = GetParam() ? Lado::kEspejo : Lado::kActiva;
  for (const Caso& caso :
       {Caso{{}, "docs", {"nota"}}, Caso{{"docs"}, "sub", {"a", "docs", "largo", "nota"}},
        Caso{{"docs", "sub"}, "hondo", {"a", "b", "docs", "largo", "nota", "sub"}},
        Caso{{"docs"}, "a", {"b", "docs", "hondo", "largo", "nota", "sub", "z"}}}) {
    SCOPED_TRACE(caso.nombre);
    EntornoMemoria entorno;
    entorno.bytes(kRutaDisco) = disco_con_arbol(GetParam());
    DiscoAbierto abierto(entorno, kDisco);
    ASSERT_TRUE(
        reparacion::quitar_entrada(abierto, lado, caso.carpeta, caso.nombre, kFechaCambios));
    fat_interno::ParticionFat p = fat_interno::abrir_particion_fat(abierto, lado);
    fat_interno::LectorRegion tabla = fat_interno::lector_tabla(p);
    std::vector<std::string> quedan;
    for (long long k = 1; k <= p.l.n; ++k) {
      auto r = tabla.registro(k, p.l.n - k + 1);
      if (!fat_interno::es_libre(r)) quedan.push_back(leer_texto(r, Tabla::nombre));
    }
    std::sort(quedan.begin(), quedan.end());
    EXPECT_EQ(quedan, caso.quedan);
  }
}

INSTANTIATE_TEST_SUITE_P(Activa, Recuperar, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "ext3" : "fat");
                         });

}  // namespace
}  // namespace tovarn::prueba
