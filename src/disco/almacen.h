// Where the program keeps its files, relative to the working directory: the disk store
// and the reports.
#pragma once

#include <string>
#include <string_view>

namespace tovarn {

inline constexpr const char* sistema = "sistema/";
inline constexpr const char* sistema_reporte = "reporte/";

// The image path of disk `nombre` of the store.
inline std::string ruta_de_disco(std::string_view nombre) {
  return std::string(sistema) + std::string(nombre);
}

}  // namespace tovarn
