// The mirror comparison: both trees sorted by path and walked side by side.
#include "verificador/espejo.h"

#include <algorithm>

#include "registros/texto.h"

namespace tovarn::verificacion {

namespace {

// Path order in which everything inside a folder directly follows the folder: "/"
// sorts before every byte a name can hold.
bool antes(const EntradaArbol& a, const EntradaArbol& b) {
  auto clave = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
  return std::lexicographical_compare(a.ruta.begin(), a.ruta.end(), b.ruta.begin(), b.ruta.end(),
                                      [&](char x, char y) { return clave(x) < clave(y); });
}

bool dentro(const std::string& ruta, const std::string& carpeta) {
  return !carpeta.empty() && ruta.size() > carpeta.size() && ruta.starts_with(carpeta) &&
         ruta[carpeta.size()] == '/';
}

// Reports an entry that one side lacks, unless it lies in a folder already reported.
void falta(const EntradaArbol& e, const char* esta, const char* no_esta, std::string& omitida,
           Informe& inf) {
  if (dentro(e.ruta, omitida)) return;
  inf.problema(formato("Espejo: %s %s esta en %s y no en %s",
                       e.carpeta ? "la carpeta" : "el archivo", mostrar_ruta(e.ruta).c_str(), esta,
                       no_esta));
  if (e.carpeta) omitida = e.ruta;
}

}  // namespace

void comparar_espejo(Arbol ext3, Arbol fat, Informe& inf) {
  std::sort(ext3.begin(), ext3.end(), antes);
  std::sort(fat.begin(), fat.end(), antes);
  std::string omitida_ext3;  // a folder only EXT3 holds
  std::string omitida_fat;   // a folder only FAT holds
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < ext3.size() || j < fat.size()) {
    if (j == fat.size() || (i < ext3.size() && antes(ext3[i], fat[j]))) {
      falta(ext3[i++], "EXT3", "FAT", omitida_ext3, inf);
    } else if (i == ext3.size() || antes(fat[j], ext3[i])) {
      falta(fat[j++], "FAT", "EXT3", omitida_fat, inf);
    } else {
      const EntradaArbol& a = ext3[i++];
      const EntradaArbol& b = fat[j++];
      std::string ruta = mostrar_ruta(a.ruta);
      if (a.carpeta != b.carpeta) {
        inf.problema(formato("Espejo: %s es %s en EXT3 y %s en FAT", ruta.c_str(),
                             a.carpeta ? "una carpeta" : "un archivo",
                             b.carpeta ? "una carpeta" : "un archivo"));
        (a.carpeta ? omitida_ext3 : omitida_fat) = a.ruta;
      } else if (!a.carpeta && (a.longitud != b.longitud || a.huella != b.huella)) {
        inf.problema(
            formato("Espejo: el archivo %s tiene contenidos distintos en EXT3 (%lld "
                    "caracteres) y en FAT (%lld)",
                    ruta.c_str(), a.longitud, b.longitud));
      }
    }
  }
}

}  // namespace tovarn::verificacion
