// What the stress tests share: their settings from the environment, the check that the
// awaited marks follow one another in the output, and where a failing session is kept.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/modelo_sesion.h"

namespace tovarn::prueba {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizado = true;
#else
inline constexpr bool kSanitizado = false;
#endif

// The whole number in the environment variable, or `defecto` when it is unset or empty.
long long entorno_o(const char* nombre, long long defecto);

// The first of the first `cuantas` marks that does not follow the previous ones in the
// output, or -1; `donde` is left where the last mark found ends.
long long marca_ausente(const std::string& salida, const std::vector<Marca>& marcas,
                        std::size_t cuantas, std::size_t& donde);
// Empty when every mark follows in the output, else what is missing and what came instead.
std::string marcas_ausentes(const std::string& salida, const std::vector<Marca>& marcas,
                            std::size_t cuantas);

// Writes the bytes into the temporary folder under that name, for a person to replay.
std::filesystem::path guardar(const std::string& nombre, const std::string& texto);
std::filesystem::path guardar(const std::string& nombre, const std::vector<unsigned char>& bytes);

}  // namespace tovarn::prueba
