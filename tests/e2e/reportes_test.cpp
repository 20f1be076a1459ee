// The reports menu through the program: files written, names, and the output after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

// Creates disk dk of 4 MB partitioned in the order `orden` (1 EXT3 - FAT, 2 FAT - EXT3)
// without protection, then types `menu` in its disk menu and leaves.
std::string particionado(const std::string& orden, const std::string& menu) {
  return "1\ndk\n4\n2\n1\n2\n" + orden + "\n2\n" + menu + "9\n2\n3\n";
}

bool contiene(const std::string& s, const std::string& parte) {
  return s.find(parte) != std::string::npos;
}

std::vector<std::string> ordenados(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(ReportesEnElPrograma, LosReportesExt3LleganASusArchivosYLaSalidaSigue) {
  Ejecucion r = ejecutar(particionado("1", "6\n1\n\n2\n\n3\n\n4\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_EQ(ordenados(r.reportes()),
            (std::vector<std::string>{"EXT3dk_bitacora_05_03_13-14_07.txt",
                                      "EXT3dk_bloques_05_03_13-14_07.txt",
                                      "EXT3dk_inodos_05_03_13-14_07.txt"}));
  std::string inodos = r.leer_archivo("reporte/EXT3dk_inodos_05_03_13-14_07.txt");
  EXPECT_TRUE(inodos.starts_with("Reporte de inodos:\n\n1,0,0,")) << inodos.substr(0, 40);
  EXPECT_EQ(std::count(inodos.begin(), inodos.end(), ','), 1456 - 29);
  EXPECT_EQ(r.leer_archivo("reporte/EXT3dk_bitacora_05_03_13-14_07.txt"),
            "Reporte de bitacora:\n\n\n");
  // What follows a report still reaches standard output (here a pipe): the frame, the
  // reports menu shown again, and the disk menu and shutdown after it.
  std::string marco =
      "Reporte creado en:\n-------------\nreporte/EXT3dk_inodos_05_03_13-14_07.txt\n"
      "-------------\nPresione una tecla para continuar...\n"
      "\n**********************\nREPORTES\n**********************\n";
  EXPECT_TRUE(contiene(r.salida, marco)) << r.salida;
  EXPECT_TRUE(contiene(r.salida, "Desmontando disco...\n"));
  EXPECT_TRUE(contiene(r.salida, "Apagando el sistema... \n"));
}

TEST(ReportesEnElPrograma, RegresarNoEscribeNingunReporte) {
  struct Caso {
    const char* orden;
    const char* menu;
  } casos[] = {{"1", "6\n5\n4\n"}, {"2", "6\n3\n"}};
  for (const Caso& c : casos) {
    Ejecucion r = ejecutar(particionado(c.orden, c.menu));
    ASSERT_EQ(r.estado, 0) << r.salida;
    EXPECT_TRUE(r.reportes().empty()) << c.orden;
    EXPECT_TRUE(contiene(r.salida, "REPORTES")) << c.orden;
  }
}

TEST(ReportesEnElPrograma, ElReporteDeDatosFatDeUnaParticionNueva) {
  Ejecucion r = ejecutar(particionado("2", "6\n1\n\n3\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  EXPECT_TRUE(contiene(r.salida, "\nInicio de sistema de archivos FAT...\nIniciando...\n"));
  std::string datos = r.leer_archivo("reporte/FATdk_bloques_05_03_13-14_07.txt");
  ASSERT_TRUE(datos.starts_with("Reporte de bloques de datos:\n\n"));
  std::string valores = datos.substr(30);
  EXPECT_EQ(std::count(valores.begin(), valores.end(), '0'), 1425);
  EXPECT_EQ(std::count(valores.begin(), valores.end(), '\n'), 28);
}

TEST(ReportesEnElPrograma, LaBitacoraTrasCrearUnaCarpeta) {
  // Mount, "Crear directorio" (3) with name a, leave the root (now 14); then report.
  Ejecucion r = ejecutar(particionado("1", "1\n3\na\n14\n6\n3\n\n4\n"));
  ASSERT_EQ(r.estado, 0) << r.salida;
  std::string bitacora = r.leer_archivo("reporte/EXT3dk_bitacora_05_03_13-14_07.txt");
  EXPECT_TRUE(bitacora.starts_with("Reporte de bitacora:\n\n\n--\nLog: 1\n")) << bitacora;
  EXPECT_TRUE(contiene(bitacora, "realizada: Crear carpeta\nOperacion realizada sobre carpeta\n"));
  EXPECT_TRUE(contiene(bitacora, "Path: dk://\nContenido: Carpeta creada: a\n"));
  EXPECT_TRUE(bitacora.ends_with("Fecha de transaccion: 05/03/13 14:07\n\n"));
  EXPECT_FALSE(contiene(bitacora, "Log: 2"));
}

}  // namespace
}  // namespace tovarn::prueba
