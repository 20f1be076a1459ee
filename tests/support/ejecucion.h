// Runs the real program in a fresh temporary directory with a scripted standard input
// and a timeout; returns its exit status, its standard output and the images it left.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tovarn::prueba {

// SOURCE_DATE_EPOCH for the runs: 5 March 2013 14:07 UTC, so dates read 05/03/13 14:07.
inline constexpr const char* kEpocaFija = "1362492420";

struct OpcionesEjecucion {
  std::vector<std::string> argumentos;
  // Directory to run in; empty makes a fresh temporary one (removed with the result).
  std::filesystem::path directorio;
  std::chrono::milliseconds limite{30000};
  std::map<std::string, std::string> entorno{{"SOURCE_DATE_EPOCH", kEpocaFija}};
};

class Ejecucion {
 public:
  Ejecucion() = default;
  Ejecucion(Ejecucion&&) noexcept;
  Ejecucion& operator=(Ejecucion&&) noexcept;
  ~Ejecucion();

  int estado = -1;       // exit status; -1 when killed by a signal or the timeout
  bool agotado = false;  // true when the timeout ended it
  int senal = 0;         // the signal that ended it (SIGKILL after the timeout), or 0
  std::string salida;    // standard output
  std::string errores;   // standard error
  std::filesystem::path directorio;

  // The bytes of sistema/NOMBRE (empty when absent).
  std::vector<unsigned char> imagen(const std::string& nombre) const;
  // The names of the files under reporte/.
  std::vector<std::string> reportes() const;
  std::string leer_archivo(const std::filesystem::path& relativo) const;

 private:
  bool propio_ = false;  // the directory is removed with the result
  friend Ejecucion ejecutar(const std::string&, const OpcionesEjecucion&);
};

Ejecucion ejecutar(const std::string& entrada, const OpcionesEjecucion& opciones = {});

// A field of a record inside an image, read the way the program reads it.
std::string texto_en(const std::vector<unsigned char>& img, long long offset, long long ancho);
long long numero_en(const std::vector<unsigned char>& img, long long offset, long long ancho);

// A whole record read from an image's bytes (zeroed when it does not lie inside).
template <class R>
R registro_en(const std::vector<unsigned char>& img, long long offset) {
  R r;
  if (offset >= 0 && static_cast<std::size_t>(offset) + R::kTamano <= img.size()) {
    for (std::size_t i = 0; i < R::kTamano; ++i)
      r.bytes[i] = img[static_cast<std::size_t>(offset) + i];
  }
  return r;
}

}  // namespace tovarn::prueba
