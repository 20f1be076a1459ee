// The stress tests' shared pieces.
#include "support/estres.h"

#include <cstdlib>
#include <fstream>

namespace tovarn::prueba {

namespace fs = std::filesystem;

// Reads numeric settings from the environment, checks that expected marks appear in order in a
// session's output, and saves data to the temporary folder. marca_ausente does the search and
// marcas_ausentes turns its result into a message, using the position it leaves in `donde` to show
// what came instead.
long long entorno_o(const char* nombre, long long defecto) {
  const char* v = std::getenv(nombre);
  return v != nullptr && *v != '\0' ? std::atoll(v) : defecto;
}

long long marca_ausente(const std::string& salida, const std::vector<Marca>& marcas,
                        std::size_t cuantas, std::size_t& donde) {
  donde = 0;
  for (std::size_t i = 0; i < cuantas && i < marcas.size(); ++i) {
    // Each search starts where the previous mark ended, so marks cannot overlap: with "ab" and
    // "b", the output "ab" satisfies the first only, and 1 is returned.
    std::size_t p = salida.find(marcas[i].texto, donde);
    if (p == std::string::npos) return static_cast<long long>(i);
    donde = p + marcas[i].texto.size();
  }
  return -1;
}

std::string marcas_ausentes(const std::string& salida, const std::vector<Marca>& marcas,
                            std::size_t cuantas) {
  std::size_t donde = 0;
  long long i = marca_ausente(salida, marcas, cuantas, donde);
  if (i < 0) return "";
  const Marca& m = marcas[static_cast<std::size_t>(i)];
  return "falta en la salida, en el paso '" + m.paso + "':\n" + m.texto +
         "\n--- la salida sigue asi desde la marca anterior ---\n" + salida.substr(donde, 3000);
}

fs::path guardar(const std::string& nombre, const std::string& texto) {
  fs::path p = fs::temp_directory_path() / nombre;
  std::ofstream(p, std::ios::binary) << texto;
  return p;
}

fs::path guardar(const std::string& nombre, const std::vector<unsigned char>& bytes) {
  return guardar(nombre, std::string(bytes.begin(), bytes.end()));
}

}  // namespace tovarn::prueba
