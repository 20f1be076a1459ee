// A fresh working directory for the length of a test or a fuzzing process: the
// sessions write their reports under the working directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/ejecucion.h"

namespace tovarn::prueba {

class DirectorioDeTrabajo {
 public:
  // Makes and enters a new temporary directory, with the tests' fixed clock.
  DirectorioDeTrabajo() : antes_(std::filesystem::current_path()) {
    ::setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1);
    std::string plantilla =
        (std::filesystem::temp_directory_path() / "tovarn-fuzz-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = plantilla;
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
