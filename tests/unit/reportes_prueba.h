// The fixture of the report tests: a fresh working directory with "reporte/" made, a
// fixed clock, and readers for the files left there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ejecucion.h"
#include "support/temporal.h"

namespace tovarn::prueba {

// The report date of the fixed clock.
inline constexpr const char* kFechaReporte = "05_03_13-14_07";

class ReportesPrueba : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1);
    antes_ = std::filesystem::current_path();
    dir_ = prueba::directorio_temporal("tovarn-reportes-");
    std::filesystem::current_path(dir_);
    std::filesystem::create_directory("reporte");
  }
  void TearDown() override {
    std::filesystem::current_path(antes_);
    std::filesystem::remove_all(dir_);
  }

  static std::string leer(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // What the reports menu prints after a report written at `ruta`.
  static std::string marco(const std::string& ruta) {
    return "Reporte creado en:\n-------------\n" + ruta +
           "\n-------------\nPresione una tecla para continuar...\n";
  }
  // The paths in "reporte/".
  static std::vector<std::string> archivos() {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator("reporte")) {
      v.push_back(e.path().string());
    }
    return v;
  }

 private:
  std::filesystem::path antes_;
  std::filesystem::path dir_;
};

}  // namespace tovarn::prueba
