// Making a real file unwritable for the length of a test, the ways a person meets one.
#pragma once

#include <filesystem>
#include <string>

namespace tovarn::prueba {

enum class FormaSinEscritura {
  kPermisos,  // mode 0444: does not stop root
  kInmutable  // the immutable flag: needs the privilege and a file system that keeps it
};

// Makes the file at `ruta` unwritable while it lives, and writable again when destroyed.
class SinEscritura {
 public:
  SinEscritura(std::filesystem::path ruta, FormaSinEscritura forma);
  ~SinEscritura();
  SinEscritura(const SinEscritura&) = delete;
  SinEscritura& operator=(const SinEscritura&) = delete;

  // Empty when the file is now unwritable; otherwise why it could not be made so here
  // (a reason to skip the test).
  const std::string& impedimento() const { return impedimento_; }

 private:
  std::filesystem::path ruta_;
  FormaSinEscritura forma_;
  std::string impedimento_;
};

}  // namespace tovarn::prueba
