// The report files: their names, their content, and what becomes of them when they
// cannot be written.
#include "reportes/reportes.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bitacora/bitacora.h"
#include "disco/mbr.h"
#include "menus/menu_disco.h"
#include "registros/ext3.h"
#include "registros/fat_layout.h"
#include "reportes_prueba.h"
#include "support/bitacora_prueba.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

namespace fs = std::filesystem;
using prueba::DiscoPrueba;
using prueba::kFechaReporte;
using prueba::Orden;

using Reporte = ResultadoReporte (*)(DiscoAbierto& disco, EntornoImagenes& entorno,
                                     std::string_view fecha);

// A typical test alters the disk or "reporte/", calls hacer, and compares desenlace of the result
// with escrito(ruta) or rechazado(ruta), so a mismatch in either the outcome or the path shows up
// in a single comparison.
class Reportes : public prueba::ReportesPrueba {
 protected:
  // Report `reporte` of the test disk, at the fixed clock's report date.
  static ResultadoReporte hacer(DiscoPrueba& d, Reporte reporte) {
    // The disk is opened anew for each report, so no DiscoAbierto is carried over from before a
    // swap or an edit of the image. Errors in opening or reporting are not caught here: the tests
    // of damaged disks expect DiscoDanado to come out of this call.
    DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
    return reporte(abierto, d.entorno(), kFechaReporte);
  }
  // The outcome as one text, to compare whole.
  static std::string desenlace(const ResultadoReporte& r) {
    return (r.escrito ? "escrito en " : "rechazado en ") + r.ruta;
  }
  static std::string escrito(const std::string& ruta) { return "escrito en " + ruta; }
  static std::string rechazado(const std::string& ruta) { return "rechazado en " + ruta; }

  // The line end closing the last line adds no empty entry, but an empty line before it counts as
  // one: "a\n\n" gives "a" and "".
  static std::vector<std::string> lineas(const std::string& texto) {
    std::vector<std::string> v;
    std::istringstream s(texto);
    for (std::string l; std::getline(s, l);) v.push_back(l);
    return v;
  }
  static std::vector<std::string> valores(const std::string& linea) {
    std::vector<std::string> v;
    std::istringstream s(linea);
    for (std::string x; std::getline(s, x, ',');) v.push_back(x);
    return v;
  }
};

TEST_F(Reportes, ElReporteDeInodosDeUnDiscoNuevoTiene1456ValoresEnLineasDe51) {
  DiscoPrueba d;
  const std::string ruta = "reporte/EXT3dk_inodos_05_03_13-14_07.txt";
  EXPECT_EQ(desenlace(hacer(d, EXT3_reporte_inodos)), escrito(ruta));
  std::string texto = leer(ruta);
  ASSERT_TRUE(texto.starts_with("Reporte de inodos:\n\n"));
  EXPECT_TRUE(texto.ends_with("0\n"));
  // The heading and its blank line take 20 characters, 18 and two line ends, so the values start
  // there.
  std::vector<std::string> l = lineas(texto.substr(20));
  // 1456 is 28 * 51 + 28: 28 full lines and a last one of 28 values.
  ASSERT_EQ(l.size(), 29u);
  long long total = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    std::vector<std::string> v = valores(l[i]);
    EXPECT_EQ(v.size(), i + 1 < l.size() ? 51u : 28u) << i;
    for (std::size_t j = 0; j < v.size(); ++j) {
      EXPECT_EQ(v[j], total + static_cast<long long>(j) == 0 ? "1" : "0");
    }
    total += static_cast<long long>(v.size());
  }
  EXPECT_EQ(total, 1456);
}

TEST_F(Reportes, ElReporteDeBloquesMuestraElBitmapDeBloques) {
  DiscoPrueba d;
  // Mark block 3 in use, so that the report is seen to come from the block bitmap.
  std::vector<unsigned char> uno{1};
  // The 2 counts from zero, so it reaches the third entry. With the first already in use on a new
  // disk, the list has to begin 1,0,1.
  Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir(d.inicio_activa() + 185 + 1456 + 2, uno);
  const std::string ruta = "reporte/EXT3dk_bloques_05_03_13-14_07.txt";
  EXPECT_EQ(desenlace(hacer(d, EXT3_reporte_bloques)), escrito(ruta));
  std::string texto = leer(ruta);
  ASSERT_TRUE(texto.starts_with("Reporte de bloques:\n\n1,0,1,0,0,"));
  // Heading, blank line and 29 lines of values.
  EXPECT_EQ(lineas(texto).size(), 31u);
}

TEST_F(Reportes, ElReporteDeDatosFatDeUnaParticionNuevaTiene1425Ceros) {
  DiscoPrueba d(Orden::kFatExt3);
  const std::string ruta = "reporte/FATdk_bloques_05_03_13-14_07.txt";
  EXPECT_EQ(desenlace(hacer(d, FAT_reporte_datos)), escrito(ruta));
  std::string esperado = "Reporte de bloques de datos:\n\n";
  for (int i = 1; i <= 1425; ++i) {
    esperado += '0';
    // The last value is tested first because 1425 is no multiple of 51: 27 full lines take 1377,
    // and the 48 left over still need a line end instead of a comma.
    esperado += i == 1425 ? '\n' : (i % 51 == 0 ? '\n' : ',');
  }
  EXPECT_EQ(leer(ruta), esperado);
}

TEST_F(Reportes, ElReporteDeBitacoraMuestraUnBloquePorRegistro) {
  DiscoPrueba d;
  // Selector 1 writes to the journal of the active system and 0 to the other one, so the third
  // record must be missing from the first report. The number after the operation decides between
  // "carpeta" (1) and "archivo" (0) in the text.
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: a");
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear archivo", 0, "dk://a/",
                         "Archivo creado: b Contenido: hola");
  registrar_por_selector(d.ctx(), 0, d.disco(), "COPIA:Crear carpeta", 1, "dk://",
                         "Carpeta creada: a");
  const std::string ruta = "reporte/EXT3dk_bitacora_05_03_13-14_07.txt";
  EXPECT_EQ(desenlace(hacer(d, Bitacora_reporte)), escrito(ruta));
  // Compared whole, so the order of the records, the blank line before each "--" and the single
  // line end after the last record are all fixed. The date is the one of the fixed clock.
  EXPECT_EQ(leer(ruta),
            "Reporte de bitacora:\n\n"
            "\n--\nLog: 1\n"
            "El tipo de operación a realizada: Crear carpeta\n"
            "Operacion realizada sobre carpeta\n"
            "Path: dk://\n"
            "Contenido: Carpeta creada: a\n"
            "Fecha de transaccion: 05/03/13 14:07\n"
            "\n--\nLog: 2\n"
            "El tipo de operación a realizada: Crear archivo\n"
            "Operacion realizada sobre archivo\n"
            "Path: dk://a/\n"
            "Contenido: Archivo creado: b Contenido: hola\n"
            "Fecha de transaccion: 05/03/13 14:07\n"
            "\n");

  // After the swap the FAT journal, with its "COPIA:" record, is the one shown.
  editar_arranque(d.ctx(), d.disco());
  const std::string ruta_fat = "reporte/FATdk_bitacora_05_03_13-14_07.txt";
  EXPECT_EQ(desenlace(hacer(d, Bitacora_reporte)), escrito(ruta_fat));
  std::string fat = leer(ruta_fat);
  EXPECT_NE(fat.find("Log: 1\nEl tipo de operación a realizada: COPIA:Crear carpeta\n"),
            std::string::npos);
  // The two records made with selector 1 stayed in the other journal, so this one has just its
  // own.
  EXPECT_EQ(fat.find("Log: 2"), std::string::npos);
}

TEST_F(Reportes, LaBitacoraSeDetieneTrasLosRegistrosQueCuentaElSuperbloque) {
  DiscoPrueba d;
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: a");
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: b");
  // The counters say one record is in use: only the first is shown.
  Superbloque sb = prueba::registro_en<Superbloque>(d.bytes(), d.inicio_activa());
  // Of the 1456 records, 1455 free leaves one in use. The second record's bytes stay on the disk,
  // so its absence from the report can only come from the counters.
  sb.poner(Superbloque::logs_libres, 1455);
  Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir_registro(d.inicio_activa(), sb);
  hacer(d, Bitacora_reporte);
  std::string texto = leer("reporte/EXT3dk_bitacora_05_03_13-14_07.txt");
  EXPECT_NE(texto.find("Log: 1"), std::string::npos);
  EXPECT_EQ(texto.find("Log: 2"), std::string::npos);
}

TEST_F(Reportes, UnSegundoReporteEnElMismoMinutoReemplazaAlPrimero) {
  DiscoPrueba d;
  // Far longer than the new report, which has 20 characters of heading and 1456 values of two
  // characters each, 2932 in all. Writing over the start without cutting the file would leave a
  // tail of x.
  std::ofstream("reporte/EXT3dk_inodos_05_03_13-14_07.txt") << std::string(100000, 'x');
  hacer(d, EXT3_reporte_inodos);
  std::string texto = leer("reporte/EXT3dk_inodos_05_03_13-14_07.txt");
  EXPECT_TRUE(texto.starts_with("Reporte de inodos:\n\n1,0,"));
  EXPECT_EQ(texto.find('x'), std::string::npos);
  EXPECT_EQ(archivos(), std::vector<std::string>{"reporte/EXT3dk_inodos_05_03_13-14_07.txt"});
}

TEST_F(Reportes, UnaEscrituraSinEspacioAMitadDeUnReporteGrandeNoDejaNada) {
  // The data report of a 128 MB FAT partition is larger than one piece handed to the
  // file: the second write fails, after the first reached the temporary file.
  DiscoPrueba d(Orden::kFatExt3, 128);
  d.entorno().fallar_escritura_reporte = 2;
  const std::string ruta = "reporte/FATdk_bloques_05_03_13-14_07.txt";
  // The fault fires once: the same report on the same disk succeeds further down without it being
  // reset.
  EXPECT_EQ(desenlace(hacer(d, FAT_reporte_datos)), rechazado(ruta));
  EXPECT_TRUE(archivos().empty());

  // Without the fault the same report is written whole.
  EXPECT_EQ(desenlace(hacer(d, FAT_reporte_datos)), escrito(ruta));
  std::string texto = leer(ruta);
  // At two characters a value this takes more than 32,000 values. A smaller disk could fit the
  // report in one write, and the fault set on the second would then never be reached.
  EXPECT_GT(texto.size(), 64u * 1024);
  EXPECT_TRUE(texto.ends_with("0\n"));
  EXPECT_EQ(archivos().size(), 1u);
}

// What may lie at a report's path besides a report: none of it is written through or
// replaced.
TEST_F(Reportes, UnReporteNuncaSeEscribeAtravesDeUnEnlaceNiSobreUnaCarpeta) {
  const std::string ruta = "reporte/EXT3dk_inodos_05_03_13-14_07.txt";
  // The lambdas capture nothing, which lets them convert to plain function pointers; the path
  // therefore reaches them as an argument.
  struct Caso {
    const char* que;
    void (*plantar)(const std::string& ruta);
    void (*comprobar)(const std::string& ruta);
  } casos[] = {
      {"enlace a un archivo ajeno",
       [](const std::string& r) {
         std::ofstream("victima", std::ios::binary) << "ajeno\n";
         // A relative link target is resolved from the link's own folder, so "../victima" leads
         // from "reporte/" back to the file in the working directory.
         fs::create_symlink("../victima", r);
       },
       [](const std::string& r) {
         EXPECT_EQ(leer("victima"), "ajeno\n");
         EXPECT_EQ(fs::read_symlink(r), "../victima");
       }},
      {"enlace colgante", [](const std::string& r) { fs::create_symlink("../nuevo", r); },
       [](const std::string& r) {
         // symlink_status does not follow links, so anything at all named "nuevo" would be
         // noticed, even another dangling link.
         EXPECT_FALSE(fs::exists(fs::symlink_status("nuevo")));
         EXPECT_EQ(fs::read_symlink(r), "../nuevo");
       }},
      {"carpeta", [](const std::string& r) { fs::create_directory(r); },
       [](const std::string& r) {
         EXPECT_TRUE(fs::is_directory(fs::symlink_status(r)));
         EXPECT_TRUE(fs::is_empty(r));
       }},
  };
  for (const Caso& c : casos) {
    DiscoPrueba d;
    c.plantar(ruta);
    EXPECT_EQ(desenlace(hacer(d, EXT3_reporte_inodos)), rechazado(ruta)) << c.que;
    c.comprobar(ruta);
    // The planted entry is still the only one, so the refused report left no temporary file beside
    // it.
    EXPECT_EQ(archivos(), std::vector<std::string>{ruta}) << c.que;
    // The next case plants at the same path, and creating a link there would throw if this one
    // remained. Removing a link leaves its target alone, hence the separate removal of "victima",
    // which does nothing in the cases that never made it.
    fs::remove(ruta);
    fs::remove("victima");
  }
}

TEST_F(Reportes, LaCarpetaDeReportesPuedeSerUnEnlace) {
  // The fixture made this folder; it is still empty, so a plain remove is enough to free the name
  // for the link.
  fs::remove("reporte");
  fs::create_directory("otra");
  fs::create_directory_symlink("otra", "reporte");
  DiscoPrueba d;
  EXPECT_EQ(desenlace(hacer(d, EXT3_reporte_inodos)),
            escrito("reporte/EXT3dk_inodos_05_03_13-14_07.txt"));
  EXPECT_TRUE(leer("otra/EXT3dk_inodos_05_03_13-14_07.txt").starts_with("Reporte de inodos:\n"));
  EXPECT_EQ(archivos().size(), 1u);
}

TEST_F(Reportes, UnReporteSinSuCarpetaSeRechazaSinCrearla) {
  DiscoPrueba d;
  fs::remove("reporte");
  // A missing folder is an ordinary refusal, returned with the path and not thrown.
  EXPECT_EQ(desenlace(hacer(d, EXT3_reporte_inodos)),
            rechazado("reporte/EXT3dk_inodos_05_03_13-14_07.txt"));
  EXPECT_FALSE(fs::exists("reporte"));
}

TEST_F(Reportes, UnaCuentaDeRegistrosFueraDeLaParticionEsUnDiscoDanado) {
  DiscoPrueba d(Orden::kFatExt3);
  Boot boot = prueba::registro_en<Boot>(d.bytes(), d.inicio_activa());
  // The two counters add up to 1426, one more than the 1425 values the data report of a new
  // partition lists.
  boot.poner(Boot::logs_libres, 1425);
  boot.poner(Boot::logs_usados, 1);
  Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir_registro(d.inicio_activa(), boot);
  // Both reports throw instead of returning a refusal, and do so with no file left in "reporte/".
  EXPECT_THROW(hacer(d, FAT_reporte_datos), DiscoDanado);
  EXPECT_THROW(hacer(d, Bitacora_reporte), DiscoDanado);
  EXPECT_TRUE(archivos().empty());
}

TEST_F(Reportes, UnaLecturaFallidaNoDejaUnReporteAMediasNiTocaElAnterior) {
  DiscoPrueba d;
  // The record is made before the fault is set, so the reads it may need do not count towards the
  // four.
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: a");
  const std::string ruta = "reporte/EXT3dk_bitacora_05_03_13-14_07.txt";
  // An earlier report of an empty journal, at the very path the new one will use. It has to
  // survive unchanged, which shows that the new text does not go straight into it.
  std::ofstream(ruta, std::ios::binary) << "Reporte de bitacora:\n\n\n";
  // Reads 1 to 3 are the boot record, the superblock and the boot record again for the
  // file's name; read 4 is the journal, after the file has been created.
  d.entorno().fallar_lectura = 4;
  EXPECT_THROW(hacer(d, Bitacora_reporte), DiscoDanado);
  EXPECT_EQ(leer(ruta), "Reporte de bitacora:\n\n\n");
  EXPECT_EQ(archivos(), std::vector<std::string>{ruta});
}

TEST_F(Reportes, ElNombreDelReporteSigueAlSistemaActivoYLaFechaDada) {
  DiscoPrueba d;
  // Opened once and kept across the swap below: the second name must begin with FAT although
  // abierto dates from when EXT3 was active, so the active system is looked up at each call.
  DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
  EXPECT_EQ(ruta_reporte(abierto, "inodos", kFechaReporte),
            "reporte/EXT3dk_inodos_05_03_13-14_07.txt");
  editar_arranque(d.ctx(), d.disco());
  // A date other than the fixed clock's shows that the name takes the argument as given.
  EXPECT_EQ(ruta_reporte(abierto, "bitacora", "31_12_99-23_59"),
            "reporte/FATdk_bitacora_31_12_99-23_59.txt");
}

}  // namespace
}  // namespace tovarn
