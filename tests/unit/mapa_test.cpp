// The picture of a disk on in-memory images: its escaping, the journal's paths, the
// regions against the layouts, a damaged disk drawn with its findings, what it refuses,
// and how its page is written.
#include "mapa/mapa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "mapa/escape.h"
#include "mapa/lectura.h"
#include "menus/mapa.h"
#include "registros/ext3_layout.h"
#include "registros/fat.h"
#include "registros/fat_layout.h"
#include "registros/log.h"
#include "support/cambio_prueba.h"
#include "support/disco_prueba.h"
#include "support/fuzz_directorio.h"
#include "support/pagina_mapa.h"
#include "verificador/ext3.h"
#include "verificador/fat.h"
#include "verificador/informe.h"

namespace tovarn::prueba {
namespace {

using mapa::html;
using mapa::json;
using mapa::legible;

// Well-formed UTF-8 passes unchanged; a byte that cannot be shown becomes \xNN. That covers
// controls (U+0085 too, although c2 85 is well formed), stray and cut-off sequences, surrogates
// (ed a0 80) and overlong forms (c0 af). A backslash in the input is doubled, so the four typed
// characters \x01 come out as \\x01 and cannot be mistaken for an escaped byte 1.
TEST(MapaEscape, LosTextosDeLaImagenSeLeenEnUtf8YNoSalenDeSuLugar) {
  struct Caso {
    // std::string rather than a C string, since one entry holds a zero byte: "a\0b" is built with
    // its length, 3, and would otherwise stop after the "a".
    std::string entrada, legible;
  } casos[] = {
      {"docs", "docs"},
      {"año ñandú", "año ñandú"},
      {"\xf0\x9f\x93\x81", "\xf0\x9f\x93\x81"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x1b[2J\x7f", "\\x01\\x1b[2J\\x7f"},
      {"\xc2\x85", "\\xc2\\x85"},
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3(", "\\xc3("},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"a\\x01", "a\\\\x01"},
  };
  for (const Caso& c : casos) EXPECT_EQ(legible(c.entrada), c.legible) << c.legible;

  // Both kinds of quote are escaped, so the result can stand in an attribute whichever quote
  // delimits it.
  EXPECT_EQ(html("\"><img src=x onerror='a(1)'>&"),
            "&quot;&gt;&lt;img src=x onerror=&#39;a(1)&#39;&gt;&amp;");
  EXPECT_EQ(json("</script><!--"), "\"\\u003c/script\\u003e\\u003c!--\"");
  EXPECT_EQ(json("a\"b\\c\n&"), "\"a\\\"b\\\\c\\u000a\\u0026\"");
}

TEST(MapaBitacora, CadaRegistroNombraLaEntradaQueCambio) {
  struct Caso {
    const char* operacion;
    const char* path;
    const char* contenido;
    std::vector<std::string> rutas;
  } casos[] = {
      {"Crear carpeta", "dk://", "Carpeta creada: docs", {"/docs"}},
      {"COPIA:Crear carpeta", "dk://docs/sub/", "Carpeta creada: x", {"/docs/sub/x"}},
      {"Crear archivo", "dk://docs/", "Archivo creado: a.txt Contenido: hola", {"/docs/a.txt"}},
      {"Crear archivo", "dk://", "Archivo creado: f Contenido:  Contenido: x", {"/f"}},
      {"Eliminar carpeta", "dk://", "Carpeta eliminada: tmp/", {"/tmp"}},
      {"COPIA:Eliminar archivo", "dk://docs/", "Archivo eliminado: nota", {"/docs/nota"}},
      {"Renombrar archivo", "dk://r", "nuevo nombre: s", {"/r", "/s"}},
      {"Renombrar archivo", "dk://docs/r", "nuevo nombre: s", {"/docs/r", "/docs/s"}},
      {"Editar archivo", "dk://docs/s", "nuevo texto: otro", {"/docs/s"}},
      {"Editar archivo", "sin separador", "nuevo texto: otro", {"/sin separador"}},
      {"Otra cosa", "dk://", "Carpeta creada: docs", {}},
      {"Crear carpeta", "dk://", "otro texto", {}},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(mapa::rutas_de_registro(c.operacion, c.path, c.contenido), c.rutas)
        << c.operacion << " " << c.path;
  }
}

Mapa dibujar(DiscoPrueba& d) {
  return dibujar_mapa("dk", d.entorno());
}

// A start and a length, not an end; the defaulted comparison lets a whole range be checked at
// once.
struct Rango {
  long long inicio, tamano;
  bool operator==(const Rango&) const = default;
};

// The regions the page names (elements with data-region and data-inicio), by partition
// and name; "libre" may appear more than once.
std::multimap<std::pair<std::string, std::string>, Rango> regiones(const std::vector<Elemento>& t) {
  std::multimap<std::pair<std::string, std::string>, Rango> r;
  for (const Elemento& e : con(t, "data-inicio")) {
    // The partition boxes also have a data-inicio. Taken as regions they would overlap the regions
    // inside them and spoil the check that the regions tile the image.
    if (!e.tiene("data-region")) continue;
    r.insert({{e["data-particion"], e["data-region"]},
              {e.numero("data-inicio"), e.numero("data-tamano")}});
  }
  return r;
}

// The journals the picture takes from the verifier's look at them are what its own
// scan of them reads: every slot in use (one after a free slot too), in order, with
// its texts and the entries it names; on an image with holes too.
TEST(MapaBitacora, LoQueVioElVerificadorEsLoQueLeeriaElMapa) {
  for (bool huecos : {false, true}) {
    DiscoPrueba d(Orden::kExt3Fat, 4);
    d.entorno().con_huecos = huecos;
    // Three changes fill slots 1 to 3 of the journals, so with slot 2 freed below, two rows remain
    // and the last one is slot 3.
    const std::vector<CambioPrueba> cambios = {
        {TipoCambio::kCrearCarpeta, {}, "docs", ""},
        {TipoCambio::kCrearArchivo, {"docs"}, "a", "hola <b>"},
        {TipoCambio::kCrearArchivo, {}, "nota", "x"},
    };
    for (const CambioPrueba& c : cambios) {
      ASSERT_TRUE(aplicar_cambio(d.entorno(), kDisco, true, c, kFechaCambios));
    }
    // The disk header (79 bytes) and the boot record (53) take 132 bytes and the two partitions
    // share the rest equally: (4194304 - 132) / 2 = 2097086.
    const long long tamano = ((4LL << 20) - 132) / 2;
    const Ext3Layout e = Ext3Layout::para(d.inicio_activa(), Ext3Layout::n_para_tamano(tamano));
    const FatLayout f = FatLayout::para(d.inicio_raid(), FatLayout::n_para_tamano(tamano));
    // Slot 2 of each journal freed: slot 3 stays in use after it.
    for (long long log2 : {e.log(2), f.log(2)}) {
      // The state is the character '0', not a zero byte. The slot's other fields keep their old
      // texts, so a reader has to go by the state alone to skip it.
      d.bytes()[static_cast<std::size_t>(log2 + Log::estado.offset)] = '0';
    }
    Imagen img(d.entorno().abrir(kRutaDisco));
    // Findings are dropped: the gap left at slot 2 may well be reported, but what matters here is
    // what the verifier saw on its way.
    verificacion::AlHallar nada = [](std::string_view) {};
    verificacion::Informe inf(nada);
    mapa::BitacorasVistas vistas;
    // Has to be set before the two checks run, since they fill vistas as they go.
    inf.vista = &vistas;
    verificacion::verificar_ext3(img, e.inicio, tamano, inf);
    verificacion::verificar_fat(img, f.inicio, tamano, kDisco, inf);
    for (const auto& [sistema, inicio, n] :
         {std::tuple{"EXT3", e.log(1), e.n}, std::tuple{"FAT", f.log(1), f.n}}) {
      mapa::ParticionMapa vista;
      mapa::ParticionMapa leida;
      // Both sides start out alike, so a difference between them can only come from where the rows
      // were read.
      vista.sistema = leida.sistema = sistema;
      vista.n = leida.n = n;
      // The first call is given the verifier's rows; the second gets none and scans the image
      // itself.
      mapa::leer_bitacora(img, inicio, vista, &vistas);
      mapa::leer_bitacora(img, inicio, leida);
      std::vector<mapa::RegistroBitacora> otra_vez;
      // Rows can be taken once. Finding them gone shows that the first call did use them; had it
      // fallen back to scanning, the comparisons below would set one scan against another and
      // prove nothing.
      EXPECT_FALSE(vistas.tomar(inicio, n, otra_vez)) << sistema << ": the picture took it";
      // Rows become tuples of their fields, which compare member by member.
      auto campos = [](const mapa::ParticionMapa& p) {
        std::vector<std::tuple<long long, std::string, std::string, std::string, std::string,
                               std::vector<std::string>>>
            r;
        for (const mapa::RegistroBitacora& x : p.bitacora) {
          r.emplace_back(x.ranura, x.operacion, x.path, x.contenido, x.fecha, x.rutas);
        }
        return r;
      };
      ASSERT_EQ(leida.bitacora.size(), 2u) << sistema;
      EXPECT_EQ(leida.bitacora.back().ranura, 3) << sistema;
      EXPECT_EQ(campos(vista), campos(leida)) << sistema << (huecos ? ", with holes" : "");
      // Only leer_bitacora has run on these two partitions, so their last grid is the journal's.
      EXPECT_EQ(vista.grillas.back().usado, leida.grillas.back().usado) << sistema;
      EXPECT_EQ(vista.grillas.back().detalle, leida.grillas.back().detalle) << sistema;
    }
  }
}

// So are the FAT table and data records in use: the partition reads the same whether the
// picture takes them from the verifier's look or scans them itself.
TEST(MapaFat, LoQueVioElVerificadorEsLoQueLeeriaElMapa) {
  DiscoPrueba d(Orden::kFatExt3, 4);
  // The 300-byte file cannot fit in one 72-byte data record and needs at least five, so the grids
  // hold a file spread over several records as well as small ones.
  const std::vector<CambioPrueba> cambios = {
      {TipoCambio::kCrearCarpeta, {}, "docs", ""},
      {TipoCambio::kCrearArchivo, {"docs"}, "largo", std::string(300, 'l')},
      {TipoCambio::kCrearArchivo, {}, "nota", "x"},
  };
  for (const CambioPrueba& c : cambios) {
    ASSERT_TRUE(aplicar_cambio(d.entorno(), kDisco, false, c, kFechaCambios));
  }
  const long long tamano = ((4LL << 20) - 132) / 2;
  Imagen img(d.entorno().abrir(kRutaDisco));
  verificacion::AlHallar nada = [](std::string_view) {};
  verificacion::Informe inf(nada);
  mapa::BitacorasVistas vistas;
  inf.vista = &vistas;
  // In this order FAT is the active partition, so it starts at inicio_activa().
  verificacion::verificar_fat(img, d.inicio_activa(), tamano, kDisco, inf);
  mapa::ParticionMapa vista;
  mapa::ParticionMapa leida;
  for (mapa::ParticionMapa* p : {&vista, &leida}) {
    p->sistema = "FAT";
    p->inicio = d.inicio_activa();
    p->n = FatLayout::n_para_tamano(tamano);
  }
  // As with the journals, one reading uses the verifier's records and the other scans the image.
  mapa::leer_fat(img, vista, &vistas);
  mapa::leer_fat(img, leida);
  const FatLayout f = FatLayout::para(d.inicio_activa(), vista.n);
  // A second walk over the table is refused because leer_fat has already used it up, which shows
  // that the first reading did not scan for itself.
  EXPECT_FALSE(vistas.recorrer(f.tabla(1), Tabla::kTamano, f.n, [](long long, auto) {}))
      << "the picture took the table";
  ASSERT_EQ(vista.grillas.size(), leida.grillas.size());
  for (std::size_t i = 0; i < vista.grillas.size(); ++i) {
    const mapa::Grilla& a = vista.grillas[i];
    const mapa::Grilla& b = leida.grillas[i];
    EXPECT_EQ(a.usado, b.usado) << b.region;
    EXPECT_EQ(a.dueno, b.dueno) << b.region;
    EXPECT_EQ(a.detalle, b.detalle) << b.region;
    // Two empty grids would also be equal, so each must have at least one record in use.
    EXPECT_NE(std::count(b.usado.begin(), b.usado.end(), 1), 0) << b.region;
  }
  std::vector<std::string> rutas_vista;
  std::vector<std::string> rutas_leidas;
  for (const mapa::Entrada& e : vista.entradas) rutas_vista.push_back(e.ruta);
  for (const mapa::Entrada& e : leida.entradas) rutas_leidas.push_back(e.ruta);
  EXPECT_EQ(rutas_vista, rutas_leidas);
  // The three entries created above and one that the partition already had.
  EXPECT_EQ(rutas_leidas.size(), 4u);
}

class MapaRegiones : public ::testing::TestWithParam<std::tuple<Orden, int>> {};

// Works from the finished page: its elements are parsed back and their positions compared with
// those the layouts compute, so a wrong offset shows up wherever it was introduced.
TEST_P(MapaRegiones, CadaRegionEstaDondeLaPoneSuDisposicionYJuntasCubrenLaImagen) {
  auto [orden, megas] = GetParam();
  DiscoPrueba d(orden, megas);
  Mapa m = dibujar(d);
  ASSERT_EQ(m.verificacion.veredicto, Veredicto::kSano);
  const std::vector<Elemento> todos = elementos(m.pagina);
  const auto r = regiones(todos);

  const long long tamano = ((static_cast<long long>(megas) << 20) - 132) / 2;
  const bool ext3_primero = orden == Orden::kExt3Fat;
  const Ext3Layout e = Ext3Layout::para(ext3_primero ? d.inicio_activa() : d.inicio_raid(),
                                        Ext3Layout::n_para_tamano(tamano));
  const FatLayout f = FatLayout::para(ext3_primero ? d.inicio_raid() : d.inicio_activa(),
                                      FatLayout::n_para_tamano(tamano));
  // A region's size is its record size times n, as 133 bytes for an inode or 1238 for a journal
  // slot. The bitmaps take one byte per record, not one bit, so their size is n itself.
  const std::map<std::pair<std::string, std::string>, Rango> esperado = {
      {{"disco", "cabecera"}, {0, 79}},
      {{"disco", "mbr"}, {79, 53}},
      {{"EXT3", "superbloque"}, {e.inicio, 185}},
      {{"EXT3", "bitmap_inodos"}, {e.bitmap_inodos(), e.n}},
      {{"EXT3", "bitmap_bloques"}, {e.bitmap_bloques(), e.n}},
      {{"EXT3", "inodos"}, {e.inodo(1), 133 * e.n}},
      {{"EXT3", "bloques"}, {e.bloque(1), 67 * e.n}},
      {{"EXT3", "bitacora"}, {e.log(1), 1238 * e.n}},
      {{"FAT", "boot"}, {f.inicio, 345}},
      {{"FAT", "tablas"}, {f.tabla(1), 161 * f.n}},
      {{"FAT", "datos"}, {f.datos(1), 72 * f.n}},
      {{"FAT", "bitacora"}, {f.log(1), 1238 * f.n}},
  };
  for (const auto& [clave, rango] : esperado) {
    // Stops the test if the region is missing, since the find below would otherwise return end()
    // and be dereferenced.
    ASSERT_EQ(r.count(clave), 1u) << clave.first << " " << clave.second;
    EXPECT_EQ(r.find(clave)->second, rango) << clave.first << " " << clave.second;
  }
  // Every byte lies in exactly one region: the unused ones in "libre".
  std::vector<Rango> orden_bytes;
  for (const auto& [clave, rango] : r) orden_bytes.push_back(rango);
  // In order of start, each region must begin where the one before it ended: 0 + 79 = 79, then 79
  // + 53 = 132, and so on. A gap or an overlap breaks one of these steps, and the last end must be
  // the image's size.
  std::sort(orden_bytes.begin(), orden_bytes.end(),
            [](const Rango& a, const Rango& b) { return a.inicio < b.inicio; });
  long long hasta = 0;
  for (const Rango& x : orden_bytes) {
    EXPECT_EQ(x.inicio, hasta);
    hasta = x.inicio + x.tamano;
  }
  EXPECT_EQ(hasta, static_cast<long long>(megas) << 20);

  // The partitions where the boot record puts them, the active one first named.
  auto particiones = con(todos, "data-usados");
  // Leaves only the partition boxes among the elements that give a count of records in use.
  std::erase_if(particiones, [](const Elemento& x) { return !x.clase("particion"); });
  ASSERT_EQ(particiones.size(), 2u);
  EXPECT_EQ(particiones[0].numero("data-inicio"), d.inicio_activa());
  EXPECT_EQ(particiones[0]["data-particion"], ext3_primero ? "EXT3" : "FAT");
  EXPECT_EQ(particiones[1].numero("data-inicio"), d.inicio_raid());
  EXPECT_NE(m.pagina.find(std::string("activa: ") + (ext3_primero ? "EXT3" : "FAT")),
            std::string::npos);

  // Each grid draws every record: one cell each up to 4096, else runs that tile 1..n.
  for (const auto& [particion, region, n] :
       {std::tuple{"EXT3", "inodos", e.n}, std::tuple{"EXT3", "bloques", e.n},
        std::tuple{"EXT3", "bitacora", e.n}, std::tuple{"FAT", "tablas", f.n},
        std::tuple{"FAT", "datos", f.n}, std::tuple{"FAT", "bitacora", f.n}}) {
    if (n <= 4096) {
      EXPECT_EQ(registros(todos, particion, region).size(), static_cast<std::size_t>(n));
      continue;
    }
    // A run covers data-desde to data-hasta, both included, so the next must start one later;
    // after the last run siguiente is n + 1. A missing, repeated or disordered run breaks the
    // chain.
    long long siguiente = 1;
    for (const Elemento& c : con(todos, "data-desde")) {
      if (c["data-particion"] != particion || c["data-region"] != region) continue;
      EXPECT_EQ(c.numero("data-desde"), siguiente);
      // A run can cover records of several entries, so it names no path.
      EXPECT_FALSE(c.tiene("data-ruta"));
      siguiente = c.numero("data-hasta") + 1;
    }
    EXPECT_EQ(siguiente, n + 1) << particion << " " << region;
  }
}

// The two sizes exercise both ways of drawing a grid. A 4 MB disk has room for at most 1456 EXT3
// records, at 1440 bytes each over all regions, which means one cell per record; 128 MB has room
// for about 46,600, well past the 4096 limit, which means runs.
INSTANTIATE_TEST_SUITE_P(Discos, MapaRegiones,
                         ::testing::Combine(::testing::Values(Orden::kExt3Fat, Orden::kFatExt3),
                                            ::testing::Values(4, 128)));

TEST(MapaDisco, UnDiscoEnBlancoMuestraSuCabeceraYSuMbrYElRestoLibre) {
  DiscoPrueba d(Orden::kNinguna);
  Mapa m = dibujar(d);
  ASSERT_EQ(m.verificacion.veredicto, Veredicto::kSano);
  auto r = regiones(elementos(m.pagina));
  // The header, the boot record and a single free stretch that starts at 79 + 53 = 132.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r.find({"disco", "libre"})->second, (Rango{132, (4LL << 20) - 132}));
  EXPECT_NE(m.pagina.find("El disco no tiene particiones."), std::string::npos);
}

TEST(MapaDisco, SeLeeSinEscribirNada) {
  DiscoPrueba d;
  // Bytes and write count are both taken after the disk is built, so its own preparation does not
  // count.
  const std::vector<unsigned char> antes = d.bytes();
  const long long escrituras = d.entorno().escrituras;
  Mapa m = dibujar(d);
  EXPECT_EQ(m.verificacion.veredicto, Veredicto::kSano);
  // The count would catch a write that stores the same bytes again, which the comparison below
  // cannot see.
  EXPECT_EQ(d.entorno().escrituras, escrituras);
  EXPECT_EQ(d.bytes(), antes);
}

// A damage and what the page must then show: the verifier's line, and the cell or region
// it concerns in red.
struct Dano {
  const char* nombre;
  // Gets both layouts so that a case can aim at a record by its number and change the raw bytes,
  // without going through the image layer.
  std::function<void(DiscoPrueba&, const Ext3Layout&, const FatLayout&)> romper;
  std::string particion, region;
  long long registro;  // 0: the region itself is marked
};

TEST(MapaDanos, UnDiscoDanadoSeDibujaConCadaHallazgoMarcadoEnRojo) {
  const Dano danos[] = {
      {"byte del mapa de inodos",
       [](DiscoPrueba& d, const Ext3Layout& e, const FatLayout&) {
         // The bitmap is addressed from 0 while records are numbered from 1, so offset 4 belongs
         // to inode 5.
         d.bytes()[static_cast<std::size_t>(e.bitmap_inodos() + 4)] = 2;
       },
       "EXT3", "inodos", 5},
      {"estado de un bloque",
       [](DiscoPrueba& d, const Ext3Layout& e, const FatLayout&) {
         // bloque() takes the record's number, from 1, so no adjustment is needed here.
         d.bytes()[static_cast<std::size_t>(e.bloque(9) + Bloque::estado.offset)] = '1';
       },
       "EXT3", "bloques", 9},
      {"estado de una tabla FAT",
       [](DiscoPrueba& d, const Ext3Layout&, const FatLayout& f) {
         d.bytes()[static_cast<std::size_t>(f.tabla(3))] = '7';
       },
       "FAT", "tablas", 3},
      {"ranura de bitacora en uso suelta",
       [](DiscoPrueba& d, const Ext3Layout&, const FatLayout& f) {
         d.bytes()[static_cast<std::size_t>(f.log(4))] = '1';
       },
       "FAT", "bitacora", 4},
      {"superbloque que no describe la particion",
       [](DiscoPrueba& d, const Ext3Layout& e, const FatLayout&) {
         // A superblock field belongs to no record, so the mark is expected on the region as a
         // whole.
         d.bytes()[static_cast<std::size_t>(e.inicio + Superbloque::inicio_inodos.offset)] = '9';
       },
       "EXT3", "superbloque", 0},
  };
  for (const Dano& dano : danos) {
    DiscoPrueba d;
    // 2097086 is half of a 4 MB disk less its first 132 bytes: (4194304 - 132) / 2. The default
    // disk has EXT3 active and FAT second.
    const Ext3Layout e = Ext3Layout::para(d.inicio_activa(), Ext3Layout::n_para_tamano(2097086));
    const FatLayout f = FatLayout::para(d.inicio_raid(), FatLayout::n_para_tamano(2097086));
    dano.romper(d, e, f);
    std::vector<std::string> lineas;
    // The verifier runs on its own first to collect the lines the page must repeat; the drawing
    // then does its own verification, which has to reach the same verdict and count.
    Verificacion v =
        verificar_disco("dk", d.entorno(), [&](std::string_view l) { lineas.emplace_back(l); });
    ASSERT_EQ(v.veredicto, Veredicto::kConProblemas) << dano.nombre;
    Mapa m = dibujar(d);
    ASSERT_EQ(m.verificacion.veredicto, Veredicto::kConProblemas) << dano.nombre;
    EXPECT_EQ(m.verificacion.problemas, v.problemas);
    for (const std::string& l : lineas) {
      // A finding can quote bytes from the image, so it is looked for as the page writes it: made
      // readable first, then escaped for HTML.
      EXPECT_NE(m.pagina.find("<li>" + html(legible(l)) + "</li>"), std::string::npos) << l;
    }
    const std::vector<Elemento> todos = elementos(m.pagina);
    // Still drawn whole: every record of every grid has its cell.
    EXPECT_EQ(registros(todos, "EXT3", "inodos").size(), static_cast<std::size_t>(e.n));
    EXPECT_EQ(registros(todos, "FAT", "tablas").size(), static_cast<std::size_t>(f.n));
    if (dano.registro == 0) {
      bool marcada = false;
      for (const Elemento& x : con(todos, "data-region", dano.region)) {
        // Cells carry data-region too; data-inicio picks out the element of the region itself.
        if (x.tiene("data-inicio") && x["data-particion"] == dano.particion) {
          marcada = x.clase("h");
        }
      }
      EXPECT_TRUE(marcada) << dano.nombre;
    } else {
      bool marcada = false;
      for (const Elemento& x : con(todos, "data-registro", std::to_string(dano.registro))) {
        if (x["data-particion"] == dano.particion && x["data-region"] == dano.region) {
          marcada = x.clase("h");
        }
      }
      EXPECT_TRUE(marcada) << dano.nombre;
      // No case damages record 1, so its first cell must stay unmarked; a page painted red all
      // over would pass the check above but not this one.
      EXPECT_FALSE(con(todos, "data-registro", "1").front().clase("h")) << dano.nombre;
    }
  }
}

TEST(MapaRechazos, LoQueVerificarNoVerificaTampocoSeDibuja) {
  DiscoPrueba d;
  // This image exists but, at 100 bytes, cannot even hold the 132 bytes of header and boot record:
  // it is refused as not valid, not as missing.
  d.entorno().bytes("sistema/corto").assign(100, 0);
  // Kept in a variable until the test ends. The hold is released when the object goes, and "dk"
  // would then be drawn instead of found in use.
  auto reserva = d.entorno().reservar("sistema/dk");
  struct Caso {
    std::string nombre;
    Veredicto veredicto;
  } casos[] = {
      {"", Veredicto::kNombreNoValido},
      {"..", Veredicto::kNombreNoValido},
      {"a/b", Veredicto::kNombreNoValido},
      {"x\x01", Veredicto::kNombreNoValido},
      {std::string(51, 'a'), Veredicto::kNombreNoValido},
      {"nada", Veredicto::kNoExiste},
      {"corto", Veredicto::kNoValido},
      {"dk", Veredicto::kEnUso},
  };
  for (const Caso& c : casos) {
    Mapa m = dibujar_mapa(c.nombre, d.entorno());
    EXPECT_EQ(m.verificacion.veredicto, c.veredicto) << c.nombre;
    // A refusal leaves no partial page behind for a caller to write out.
    EXPECT_TRUE(m.pagina.empty()) << c.nombre;
  }
}

// mapa_en_consola in a fresh working directory: where the page goes and what is printed.
class MapaEnConsola : public ::testing::Test {
 protected:
  std::string correr(int esperado) {
    // Discards what was printed earlier, so the text returned comes from this run alone.
    d.salida();
    EXPECT_EQ(mapa_en_consola("dk", d.ctx().consola, d.entorno()), esperado);
    return d.salida();
  }
  static std::string leer(const std::string& ruta) {
    // Binary, so the comparison with the drawn page is byte for byte.
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Declared before the disk, so the working directory is in place when the disk is built and
  // outlives it.
  DirectorioDeTrabajo dir;
  DiscoPrueba d;
};

TEST_F(MapaEnConsola, EscribeLaPaginaEnReporteCreandoloYDiceDonde) {
  EXPECT_EQ(correr(0), "reporte/dk_mapa.html\n");
  // Drawing the same disk again must give the same bytes, so the page cannot include anything that
  // varies between runs, such as the time.
  EXPECT_EQ(leer("reporte/dk_mapa.html"), dibujar(d).pagina);
  // Written again over the earlier page, with nothing else left beside it.
  EXPECT_EQ(correr(0), "reporte/dk_mapa.html\n");
  // Counts what is in the directory: the page alone, with no temporary file left over.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("reporte"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(MapaEnConsola, UnaPaginaQueNoSePuedeEscribirLoDiceYTerminaConDos) {
  // One fault for each stage: creating the report, writing it and closing it. A failed close
  // counts as well, because buffered data may only reach the file then.
  const std::function<void(EntornoMemoria&)> fallas[] = {
      [](EntornoMemoria& e) { e.fallar_creacion_reporte = true; },
      [](EntornoMemoria& e) { e.fallar_escritura_reporte = 1; },
      [](EntornoMemoria& e) { e.fallar_cierre_reporte = true; },
  };
  for (const auto& falla : fallas) {
    falla(d.entorno());
    EXPECT_EQ(correr(2), "Error: no se pudo crear el reporte reporte/dk_mapa.html\n");
    // A page that failed halfway is not left under the final name, where it could pass for a
    // complete one.
    EXPECT_FALSE(std::filesystem::exists("reporte/dk_mapa.html"));
    // The three are reset together, so the next case meets its own fault and no earlier one.
    d.entorno().fallar_creacion_reporte = false;
    d.entorno().fallar_escritura_reporte = 0;
    d.entorno().fallar_cierre_reporte = false;
  }
  // Placed after the loop because the link needs the reporte directory, which the runs above have
  // created even though they failed.
  std::filesystem::create_symlink("/tmp/no-escribir-aqui", "reporte/dk_mapa.html");
  EXPECT_EQ(correr(2), "Error: no se pudo crear el reporte reporte/dk_mapa.html\n");
  // is_symlink looks at the link itself and exists follows it: the link was not replaced, and
  // nothing was created at its target.
  EXPECT_TRUE(std::filesystem::is_symlink("reporte/dk_mapa.html"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/no-escribir-aqui"));
}

TEST_F(MapaEnConsola, LoQueNoSeDibujaSeRechazaConElMensajeDeVerificarSinCrearReporte) {
  // Cutting the image to 1000 bytes keeps its header, which still says 4 MB, so the message can
  // give both sizes.
  d.entorno().bytes("sistema/dk").resize(1000);
  EXPECT_EQ(correr(2),
            "Error: el disco dk no es valido o esta dañado (mide 1000 bytes y su cabecera dice 4 "
            "MB)\n");
  // The refusal comes before the directory is created, unlike the write failures, which happen
  // once it is there.
  EXPECT_FALSE(std::filesystem::exists("reporte"));
}

}  // namespace
}  // namespace tovarn::prueba
