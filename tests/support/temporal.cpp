// Temporary directories for the tests' sessions.
#include "support/temporal.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tovarn::prueba {

// Has mkdtemp fill in the six X's in place, creating the directory as it picks the name, so the
// path returned names a directory that already exists.
std::filesystem::path directorio_temporal(const std::string& prefijo) {
  std::string plantilla = (std::filesystem::temp_directory_path() / (prefijo + "XXXXXX")).string();
  if (::mkdtemp(plantilla.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + plantilla + ": " + std::strerror(errno));
  }
  return plantilla;
}

}  // namespace tovarn::prueba
