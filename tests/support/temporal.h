// Temporary directories for the tests' sessions.
#pragma once

#include <filesystem>
#include <string>

namespace tovarn::prueba {

// A new directory under the system's temporary one, named `prefijo` and six random
// characters. Throws with the reason (a full disk, say) when it cannot be made.
std::filesystem::path directorio_temporal(const std::string& prefijo);

}  // namespace tovarn::prueba
