// A fresh working directory for the length of a test or a fuzzing process: the
// sessions write their reports under the working directory.
#pragma once

#include <filesystem>
#include <string>

#include "support/ejecucion.h"
#include "support/temporal.h"

namespace tovarn::prueba {

class DirectorioDeTrabajo {
 public:
  // Makes and enters a new temporary directory, with the tests' fixed clock.
  DirectorioDeTrabajo() : antes_(std::filesystem::current_path()) {
    ::setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1);
    dir_ = directorio_temporal("tovarn-fuzz-");
    std::filesystem::current_path(dir_);
  }
  // Goes back to the directory it came from and removes its own.
  ~DirectorioDeTrabajo() {
    std::error_code e;
    std::filesystem::current_path(antes_, e);
    std::filesystem::remove_all(dir_, e);
  }
  DirectorioDeTrabajo(const DirectorioDeTrabajo&) = delete;
  DirectorioDeTrabajo& operator=(const DirectorioDeTrabajo&) = delete;

 private:
  std::filesystem::path antes_;
  std::filesystem::path dir_;
};

}  // namespace tovarn::prueba
