// The report files: their names, their content and the lines around them.
#include "reportes/reportes.h"
#include "menus/ayudas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bitacora/bitacora.h"
#include "disco/mbr.h"
#include "menus/menu_disco.h"
#include "registros/ext3.h"
#include "registros/fat_layout.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

namespace fs = std::filesystem;
using prueba::DiscoPrueba;
using prueba::Orden;

// Each case runs in a fresh working directory, where "reporte/" is made.
class Reportes : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SOURCE_DATE_EPOCH", prueba::kEpocaFija, 1);
    antes_ = fs::current_path();
    std::string plantilla = (fs::temp_directory_path() / "tovarn-reportes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(plantilla.data()), nullptr);
    dir_ = plantilla;
    fs::current_path(dir_);
    fs::create_directory("reporte");
  }
  void TearDown() override {
    fs::current_path(antes_);
    fs::remove_all(dir_);
  }

  static std::string leer(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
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
  static std::string marco(const std::string& ruta) {
    return "Reporte creado en:\n-------------\n" + ruta +
           "\n-------------\nPresione una tecla para continuar...\n";
  }
  std::vector<std::string> archivos() {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator("reporte")) v.push_back(e.path().string());
    return v;
  }

 private:
  fs::path antes_;
  fs::path dir_;
};

TEST_F(Reportes, ElReporteDeInodosDeUnDiscoNuevoTiene1456ValoresEnLineasDe51) {
  DiscoPrueba d;
  d.entrada("\n\n");
  EXT3_reporte_inodos(d.ctx(), d.disco());
  const std::string ruta = "reporte/EXT3dk_inodos_05_03_13-14_07.txt";
  EXPECT_EQ(d.salida(), marco(ruta));
  std::string texto = leer(ruta);
  ASSERT_TRUE(texto.starts_with("Reporte de inodos:\n\n"));
  EXPECT_TRUE(texto.ends_with("0\n"));
  std::vector<std::string> l = lineas(texto.substr(20));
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
  Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir(d.inicio_activa() + 185 + 1456 + 2, uno);
  d.entrada("\n\n");
  EXT3_reporte_bloques(d.ctx(), d.disco());
  const std::string ruta = "reporte/EXT3dk_bloques_05_03_13-14_07.txt";
  EXPECT_EQ(d.salida(), marco(ruta));
  std::string texto = leer(ruta);
  ASSERT_TRUE(texto.starts_with("Reporte de bloques:\n\n1,0,1,0,0,"));
  EXPECT_EQ(lineas(texto).size(), 31u);
}

TEST_F(Reportes, ElReporteDeDatosFatDeUnaParticionNuevaTiene1425Ceros) {
  DiscoPrueba d(Orden::kFatExt3);
  d.entrada("\n\n");
  FAT_reporte_datos(d.ctx(), d.disco());
  const std::string ruta = "reporte/FATdk_bloques_05_03_13-14_07.txt";
  EXPECT_EQ(d.salida(), marco(ruta));
  std::string esperado = "Reporte de bloques de datos:\n\n";
  for (int i = 1; i <= 1425; ++i) {
    esperado += '0';
    esperado += i == 1425 ? '\n' : (i % 51 == 0 ? '\n' : ',');
  }
  EXPECT_EQ(leer(ruta), esperado);
}

TEST_F(Reportes, ElReporteDeBitacoraMuestraUnBloquePorRegistro) {
  DiscoPrueba d;
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: a");
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear archivo", 0, "dk://a/",
                         "Archivo creado: b Contenido: hola");
  registrar_por_selector(d.ctx(), 0, d.disco(), "COPIA:Crear carpeta", 1, "dk://",
                         "Carpeta creada: a");
  d.entrada("\n\n");
  Bitacora_reporte(d.ctx(), d.disco());
  const std::string ruta = "reporte/EXT3dk_bitacora_05_03_13-14_07.txt";
  EXPECT_EQ(d.salida(), marco(ruta));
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
  d.entrada("\n\n");
  Bitacora_reporte(d.ctx(), d.disco());
  std::string fat = leer("reporte/FATdk_bitacora_05_03_13-14_07.txt");
  EXPECT_NE(fat.find("Log: 1\nEl tipo de operación a realizada: COPIA:Crear carpeta\n"),
            std::string::npos);
  EXPECT_EQ(fat.find("Log: 2"), std::string::npos);
}

TEST_F(Reportes, LaBitacoraSeDetieneTrasLosRegistrosQueCuentaElSuperbloque) {
  DiscoPrueba d;
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: a");
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: b");
  // The counters say one record is in use: only the first is shown.
  Superbloque sb = prueba::registro_en<Superbloque>(d.bytes(), d.inicio_activa());
  sb.poner(Superbloque::logs_libres, 1455);
  Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir_registro(d.inicio_activa(), sb);
  d.entrada("\n\n");
  Bitacora_reporte(d.ctx(), d.disco());
  std::string texto = leer("reporte/EXT3dk_bitacora_05_03_13-14_07.txt");
  EXPECT_NE(texto.find("Log: 1"), std::string::npos);
  EXPECT_EQ(texto.find("Log: 2"), std::string::npos);
}

TEST_F(Reportes, UnSegundoReporteEnElMismoMinutoReemplazaAlPrimero) {
  DiscoPrueba d;
  std::ofstream("reporte/EXT3dk_inodos_05_03_13-14_07.txt") << std::string(100000, 'x');
  d.entrada("\n\n");
  EXT3_reporte_inodos(d.ctx(), d.disco());
  std::string texto = leer("reporte/EXT3dk_inodos_05_03_13-14_07.txt");
  EXPECT_TRUE(texto.starts_with("Reporte de inodos:\n\n1,0,"));
  EXPECT_EQ(texto.find('x'), std::string::npos);
  EXPECT_EQ(archivos(), std::vector<std::string>{"reporte/EXT3dk_inodos_05_03_13-14_07.txt"});
}

// A fault of the file system, at each step of writing the report file.
struct FalloDeReporte {
  const char* que;
  void (*armar)(EntornoMemoria&);
};

const FalloDeReporte kFallosDeReporte[] = {
    {"creacion rechazada", [](EntornoMemoria& e) { e.fallar_creacion_reporte = true; }},
    {"primera escritura sin espacio", [](EntornoMemoria& e) { e.fallar_escritura_reporte = 1; }},
    {"cierre fallido", [](EntornoMemoria& e) { e.fallar_cierre_reporte = true; }},
};

TEST_F(Reportes, UnReporteQueNoSeEscribeEnteroNoSeAnunciaYDejaElAnterior) {
  const std::string ruta = "reporte/EXT3dk_inodos_05_03_13-14_07.txt";
  const std::string anterior = "Reporte de inodos:\n\n1,1,0\n";
  for (const FalloDeReporte& f : kFallosDeReporte) {
    DiscoPrueba d;
    std::ofstream(ruta, std::ios::binary) << anterior;
    f.armar(d.entorno());
    d.entrada("\n\n");
    EXT3_reporte_inodos(d.ctx(), d.disco());
    EXPECT_EQ(d.salida(), "Error: no se pudo crear el reporte " + ruta + "\n") << f.que;
    EXPECT_EQ(leer(ruta), anterior) << f.que;
    EXPECT_EQ(archivos(), std::vector<std::string>{ruta}) << f.que;
  }
}

TEST_F(Reportes, UnaEscrituraSinEspacioAMitadDeUnReporteGrandeNoDejaNada) {
  // The data report of a 128 MB FAT partition is larger than one piece handed to the
  // file: the second write fails, after the first reached the temporary file.
  DiscoPrueba d(Orden::kFatExt3, 128);
  d.entorno().fallar_escritura_reporte = 2;
  d.entrada("\n\n");
  FAT_reporte_datos(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(),
            "Error: no se pudo crear el reporte reporte/FATdk_bloques_05_03_13-14_07.txt\n");
  EXPECT_TRUE(archivos().empty());

  // Without the fault the same report is written whole.
  d.entrada("\n\n");
  FAT_reporte_datos(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), marco("reporte/FATdk_bloques_05_03_13-14_07.txt"));
  std::string texto = leer("reporte/FATdk_bloques_05_03_13-14_07.txt");
  EXPECT_GT(texto.size(), 64u * 1024);
  EXPECT_TRUE(texto.ends_with("0\n"));
  EXPECT_EQ(archivos().size(), 1u);
}

// What may lie at a report's path besides a report: none of it is written through or
// replaced.
TEST_F(Reportes, UnReporteNuncaSeEscribeAtravesDeUnEnlaceNiSobreUnaCarpeta) {
  const std::string ruta = "reporte/EXT3dk_inodos_05_03_13-14_07.txt";
  struct Caso {
    const char* que;
    void (*plantar)(const std::string& ruta);
    void (*comprobar)(const std::string& ruta);
  } casos[] = {
      {"enlace a un archivo ajeno",
       [](const std::string& r) {
         std::ofstream("victima", std::ios::binary) << "ajeno\n";
         fs::create_symlink("../victima", r);
       },
       [](const std::string& r) {
         EXPECT_EQ(leer("victima"), "ajeno\n");
         EXPECT_EQ(fs::read_symlink(r), "../victima");
       }},
      {"enlace colgante", [](const std::string& r) { fs::create_symlink("../nuevo", r); },
       [](const std::string& r) {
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
    d.entrada("\n\n");
    EXT3_reporte_inodos(d.ctx(), d.disco());
    EXPECT_EQ(d.salida(), "Error: no se pudo crear el reporte " + ruta + "\n") << c.que;
    c.comprobar(ruta);
    EXPECT_EQ(archivos(), std::vector<std::string>{ruta}) << c.que;
    fs::remove(ruta);
    fs::remove("victima");
  }
}

TEST_F(Reportes, LaCarpetaDeReportesPuedeSerUnEnlace) {
  fs::remove("reporte");
  fs::create_directory("otra");
  fs::create_directory_symlink("otra", "reporte");
  DiscoPrueba d;
  d.entrada("\n\n");
  EXT3_reporte_inodos(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), marco("reporte/EXT3dk_inodos_05_03_13-14_07.txt"));
  EXPECT_TRUE(leer("otra/EXT3dk_inodos_05_03_13-14_07.txt").starts_with("Reporte de inodos:\n"));
  EXPECT_EQ(archivos().size(), 1u);
}

TEST_F(Reportes, UnReporteQueNoSePuedeCrearSoloLoDice) {
  DiscoPrueba d;
  fs::remove("reporte");
  d.entrada("\n\n");
  EXT3_reporte_inodos(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(),
            "Error: no se pudo crear el reporte reporte/EXT3dk_inodos_05_03_13-14_07.txt\n");
  EXPECT_FALSE(fs::exists("reporte"));
}

TEST_F(Reportes, UnaCuentaDeRegistrosFueraDeLaParticionEsUnDiscoDanado) {
  DiscoPrueba d(Orden::kFatExt3);
  Boot boot = prueba::registro_en<Boot>(d.bytes(), d.inicio_activa());
  boot.poner(Boot::logs_libres, 1425);
  boot.poner(Boot::logs_usados, 1);
  Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir_registro(d.inicio_activa(), boot);
  d.entrada("\n\n");
  EXPECT_THROW(FAT_reporte_datos(d.ctx(), d.disco()), DiscoDanado);
  EXPECT_THROW(Bitacora_reporte(d.ctx(), d.disco()), DiscoDanado);
  EXPECT_EQ(d.salida(), "");
  EXPECT_TRUE(archivos().empty());
}

TEST_F(Reportes, UnaLecturaFallidaNoDejaUnReporteAMediasNiTocaElAnterior) {
  DiscoPrueba d;
  registrar_por_selector(d.ctx(), 1, d.disco(), "Crear carpeta", 1, "dk://", "Carpeta creada: a");
  const std::string ruta = "reporte/EXT3dk_bitacora_05_03_13-14_07.txt";
  std::ofstream(ruta, std::ios::binary) << "Reporte de bitacora:\n\n\n";
  // Reads 1 to 3 are the boot record, the superblock and the boot record again for the
  // file's name; read 4 is the journal, after the file has been created.
  d.entorno().fallar_lectura = 4;
  d.entrada("\n\n");
  EXPECT_THROW(Bitacora_reporte(d.ctx(), d.disco()), DiscoDanado);
  EXPECT_EQ(d.salida(), "");
  EXPECT_EQ(leer(ruta), "Reporte de bitacora:\n\n\n");
  EXPECT_EQ(archivos(), std::vector<std::string>{ruta});
}

TEST_F(Reportes, ElNombreDelReporteSigueAlSistemaActivo) {
  DiscoPrueba d;
  set_disco_reporte(d.ctx(), "inodos", d.disco());
  EXPECT_EQ(d.ctx().g.directorio_reporte, "reporte/EXT3dk_inodos_05_03_13-14_07.txt");
  editar_arranque(d.ctx(), d.disco());
  set_disco_reporte(d.ctx(), "bitacora", d.disco());
  EXPECT_EQ(d.ctx().g.directorio_reporte, "reporte/FATdk_bitacora_05_03_13-14_07.txt");
}

TEST_F(Reportes, UnDirectorioDeReportesImposibleSeIntentaCincoVeces) {
  DiscoPrueba d;
  fs::remove("reporte");
  std::ofstream("reporte") << "no es un directorio";
  EXPECT_FALSE(inicializacion_reporte(d.ctx()));
  EXPECT_EQ(d.salida(), "nonononono\nNo se pudo crear el directorio reporte/\n");
  fs::remove("reporte");
  EXPECT_TRUE(inicializacion_reporte(d.ctx()));
  EXPECT_TRUE(fs::is_directory("reporte"));
  EXPECT_EQ(d.salida(), "");
}

constexpr const char* kMenuExt3 =
    "\n**********************\nREPORTES\n**********************\n"
    "1. Reporte del Bitmap de tabla de i-nodos\n2. Reporte del Bitmap de bloque de datos\n"
    "3. Reporte de Bitácora.\n\nMas\n4. Regresar \n";
constexpr const char* kMenuFat =
    "1. Reporte de Bloques de datos\n2. Reporte de Bitácora.\n\nMas\n3. Regresar \n";
constexpr const char* kCabeceraReportes =
    "\n**********************\nREPORTES\n**********************\n";
constexpr const char* kLoginLibre = "\nInicio de sistema de archivos FAT...\nIniciando...\n";

TEST_F(Reportes, RegresarDelMenuExt3NoEscribeNada) {
  DiscoPrueba d;
  d.ctx().g.login = 1;
  d.entrada("5\n0\n4\n");
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kMenuExt3) +
                            "Seleccione una opcion valida\nSeleccione una opcion valida\n");
  EXPECT_TRUE(archivos().empty());
  EXPECT_EQ(d.ctx().g.login, 1);  // the EXT3 menu leaves the login alone
}

TEST_F(Reportes, ElMenuExt3VuelveTrasCadaReporte) {
  DiscoPrueba d;
  d.entrada("1\n\n2\n\n3\n\n4\n");
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kMenuExt3) + marco("reporte/EXT3dk_inodos_05_03_13-14_07.txt") +
                            kMenuExt3 + marco("reporte/EXT3dk_bloques_05_03_13-14_07.txt") +
                            kMenuExt3 + marco("reporte/EXT3dk_bitacora_05_03_13-14_07.txt") +
                            kMenuExt3);
  EXPECT_EQ(archivos().size(), 3u);
}

TEST_F(Reportes, ElMenuFatPideElLoginUnaVezYRegresarLoBorra) {
  DiscoPrueba d(Orden::kFatExt3);
  d.entrada("1\n\n2\n\n9\n3\n");
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kCabeceraReportes) + kLoginLibre + kMenuFat +
                            marco("reporte/FATdk_bloques_05_03_13-14_07.txt") + kCabeceraReportes +
                            kMenuFat + marco("reporte/FATdk_bitacora_05_03_13-14_07.txt") +
                            kCabeceraReportes + kMenuFat + "Seleccione una opcion valida\n");
  EXPECT_EQ(d.ctx().g.login, 0);
  EXPECT_EQ(archivos().size(), 2u);
}

TEST_F(Reportes, UnLoginFallidoVuelveSinReportes) {
  DiscoPrueba d(Orden::kFatExt3, 4, "1\nana\nsecreta\n");
  d.entrada("pepe\nsecreta\n2\n");
  reportes(d.ctx(), d.disco());
  std::string s = d.salida();
  EXPECT_NE(s.find("Usuario incorrecto\n"), std::string::npos);
  EXPECT_TRUE(s.ends_with("Cerrando Sistema de archivos FAT...\n"));
  EXPECT_EQ(s.find("1. Reporte de Bloques de datos"), std::string::npos);
  EXPECT_EQ(d.ctx().g.login, 0);
  EXPECT_TRUE(archivos().empty());

  // Authenticated, the reports never show the password.
  d.entrada("ana\nsecreta\n1\n\n2\n\n3\n");
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida().find("secreta"), std::string::npos);
  for (const auto& a : archivos()) EXPECT_EQ(leer(a).find("secreta"), std::string::npos) << a;
  EXPECT_EQ(archivos().size(), 2u);
}

TEST_F(Reportes, SinDirectorioDeReportesElMenuNoSeMuestra) {
  DiscoPrueba d;
  fs::remove("reporte");
  std::ofstream("reporte") << "no es un directorio";
  d.entrada("1\n");
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), "nonononono\nNo se pudo crear el directorio reporte/\n");
}

}  // namespace
}  // namespace tovarn
