// What a file system's tree holds, as the mirror comparison needs it: every folder
// and file by its path from the root, and each file's content by length and digest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "registros/fat.h"

namespace tovarn::verificacion {

struct EntradaArbol {
  std::string ruta;  // names from the root joined with "/", e.g. "docs/a"
  bool carpeta = false;
  long long longitud = 0;    // a file's content length
  std::uint64_t huella = 0;  // a file's content digest
};

using Arbol = std::vector<EntradaArbol>;

// A content digest built piece by piece (64-bit FNV-1a): equal texts give equal
// digests whatever pieces they were fed in.
class Huella {
 public:
  void agregar(std::string_view texto) {
    for (unsigned char c : texto) {
      valor_ ^= c;
      valor_ *= 1099511628211ULL;
    }
    longitud_ += static_cast<long long>(texto.size());
  }
  std::uint64_t valor() const { return valor_; }
  long long longitud() const { return longitud_; }

 private:
  std::uint64_t valor_ = 14695981039346656037ULL;
  long long longitud_ = 0;
};

// The path of an entry called `nombre` inside the folder at `carpeta` ("" the root).
inline std::string ruta_hija(std::string_view carpeta, std::string_view nombre) {
  std::string r(carpeta);
  if (!r.empty()) r += '/';
  r += nombre;
  return r;
}

// A name a folder entry may have: 1 to 51 bytes and no "/".
inline bool nombre_entrada_valido(std::string_view nombre) {
  return !nombre.empty() && nombre.size() <= kNombreEntradaMaximo &&
         nombre.find('/') == std::string_view::npos;
}

}  // namespace tovarn::verificacion
