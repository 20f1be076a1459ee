// The reports menu: its choices, the FAT login before the FAT reports, the check of
// "reporte/", and the lines printed after each report.
#include "menus/menu_reportes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registros/fat.h"
#include "reportes_prueba.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

namespace fs = std::filesystem;
using prueba::DiscoPrueba;
using prueba::Orden;

using MenuReportes = prueba::ReportesPrueba;

// Banner and choices form one string here because the EXT3 menu prints them together every round.
// The FAT texts below are split, since the login output falls between banner and choices on the
// first round.
constexpr const char* kMenuExt3 =
    "\n**********************\nREPORTES\n**********************\n"
    "1. Reporte del Bitmap de tabla de i-nodos\n2. Reporte del Bitmap de bloque de datos\n"
    "3. Reporte de Bitácora.\n\nMas\n4. Regresar \n";
constexpr const char* kMenuFat =
    "1. Reporte de Bloques de datos\n2. Reporte de Bitácora.\n\nMas\n3. Regresar \n";
constexpr const char* kCabeceraReportes =
    "\n**********************\nREPORTES\n**********************\n";
// What the login prints on a disk made without a user and password: it goes straight through and
// reads nothing from the input.
constexpr const char* kLoginLibre = "\nInicio de sistema de archivos FAT...\nIniciando...\n";

// A plain file named reporte keeps the directory from being created. Each failed try prints "no",
// so five tries give "nonononono" before the error line. Once the file is gone the same call
// succeeds and prints nothing; the last check can expect an empty string because salida() hands
// over only what was printed since it was last called.
TEST_F(MenuReportes, UnDirectorioDeReportesImposibleSeIntentaCincoVeces) {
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

// Valid choices run from 1 to 4, so 5 and 0 fall just outside on either side. Each costs one line
// of complaint and a new read, without printing the menu again, which is why kMenuExt3 is expected
// only once.
TEST_F(MenuReportes, RegresarDelMenuExt3NoEscribeNada) {
  DiscoPrueba d;
  d.ctx().g.login = 1;
  d.entrada("5\n0\n4\n");
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kMenuExt3) +
                            "Seleccione una opcion valida\nSeleccione una opcion valida\n");
  EXPECT_TRUE(archivos().empty());
  EXPECT_EQ(d.ctx().g.login, 1);  // the EXT3 menu leaves the login alone
}

// Each report takes two input lines, the choice and an empty one for the pause after it. Three
// reports and the final 4 therefore show the menu four times. The date in the file names is day,
// month, year, then hour and minute.
TEST_F(MenuReportes, ElMenuExt3VuelveTrasCadaReporte) {
  DiscoPrueba d;
  d.entrada("1\n\n2\n\n3\n\n4\n");
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), std::string(kMenuExt3) + marco("reporte/EXT3dk_inodos_05_03_13-14_07.txt") +
                            kMenuExt3 + marco("reporte/EXT3dk_bloques_05_03_13-14_07.txt") +
                            kMenuExt3 + marco("reporte/EXT3dk_bitacora_05_03_13-14_07.txt") +
                            kMenuExt3);
  EXPECT_EQ(archivos().size(), 3u);
}

// The login text comes between the first banner and the first menu and is absent from the later
// rounds. The 9 is refused without reprinting anything, and 3 leaves and sets login back to 0, so
// a later visit has to authenticate again.
TEST_F(MenuReportes, ElMenuFatPideElLoginUnaVezYRegresarLoBorra) {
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

// The wrong user is followed by 2, which gives up instead of trying again. The visit then ends on
// the closing line, with no menu shown and no file written.
TEST_F(MenuReportes, UnLoginFallidoVuelveSinReportes) {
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
  // The second visit reads user and password, then both reports with their pauses, then 3 to
  // leave.
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida().find("secreta"), std::string::npos);
  for (const auto& a : archivos()) EXPECT_EQ(leer(a).find("secreta"), std::string::npos) << a;
  // Also keeps the loop above from passing on an empty directory: two files must have been there
  // to search.
  EXPECT_EQ(archivos().size(), 2u);
}

// The directory is checked before anything else is shown, so not even the banner appears and the 1
// waiting in the input produces no report.
TEST_F(MenuReportes, SinDirectorioDeReportesElMenuNoSeMuestra) {
  DiscoPrueba d;
  fs::remove("reporte");
  std::ofstream("reporte") << "no es un directorio";
  d.entrada("1\n");
  reportes(d.ctx(), d.disco());
  EXPECT_EQ(d.salida(), "nonononono\nNo se pudo crear el directorio reporte/\n");
}

// A fault of the file system, at each step of writing the report file.
struct FalloDeReporte {
  // Names the case in the message of a failed check, as all cases run through the same lines.
  const char* que;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*armar)(EntornoMemoria&);
};

const FalloDeReporte kFallosDeReporte[] = {
    {"creacion rechazada", [](EntornoMemoria& e) { e.fallar_creacion_reporte = true; }},
    {"primera escritura sin espacio", [](EntornoMemoria& e) { e.fallar_escritura_reporte = 1; }},
    {"cierre fallido", [](EntornoMemoria& e) { e.fallar_cierre_reporte = true; }},
};

// The fixed clock gives the new report the same name as the one already on disk, so a careless
// write would destroy it. After each fault the old content must be intact, and the directory must
// hold that one file alone, with no partial or temporary file beside it. Disk and old report are
// made anew for each case, so no armed fault carries over.
TEST_F(MenuReportes, UnReporteQueNoSeEscribeEnteroNoSeAnunciaYDejaElAnterior) {
  const std::string ruta = "reporte/EXT3dk_inodos_05_03_13-14_07.txt";
  const std::string anterior = "Reporte de inodos:\n\n1,1,0\n";
  for (const FalloDeReporte& f : kFallosDeReporte) {
    DiscoPrueba d;
    std::ofstream(ruta, std::ios::binary) << anterior;
    f.armar(d.entorno());
    d.entrada("1\n\n4\n");
    reportes(d.ctx(), d.disco());
    EXPECT_EQ(d.salida(), std::string(kMenuExt3) + "Error: no se pudo crear el reporte " + ruta +
                              "\n" + kMenuExt3)
        << f.que;
    EXPECT_EQ(leer(ruta), anterior) << f.que;
    EXPECT_EQ(archivos(), std::vector<std::string>{ruta}) << f.que;
  }
}

TEST_F(MenuReportes, UnDiscoDanadoNoAnunciaNingunReporte) {
  DiscoPrueba d(Orden::kFatExt3);
  // Journal counters that describe more records than the partition holds.
  Boot boot = prueba::registro_en<Boot>(d.bytes(), d.inicio_activa());
  // The Boot display of a fresh FAT partition shows 1425 free log records and none used. Here 1425
  // + 1 = 1426, one more than there is room for.
  boot.poner(Boot::logs_libres, 1425);
  boot.poner(Boot::logs_usados, 1);
  // boot is a separate copy, so the new counters reach the disk image only with this write.
  Imagen(d.entorno().abrir(d.ctx().g.directorio)).escribir_registro(d.inicio_activa(), boot);
  for (const char* eleccion : {"1\n", "2\n"}) {
    // Entering as already authenticated skips the login, so the expected output is just banner and
    // menu.
    d.ctx().g.login = 1;
    d.entrada(eleccion);
    // Both choices must stop, the block report as well as the journal one, although only the
    // journal counters are wrong.
    EXPECT_THROW(reportes(d.ctx(), d.disco()), DiscoDanado) << eleccion;
    EXPECT_EQ(d.salida(), std::string(kCabeceraReportes) + kMenuFat) << eleccion;
  }
  EXPECT_TRUE(archivos().empty());
}

}  // namespace
}  // namespace tovarn
