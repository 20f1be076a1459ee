// Disk images held in memory, for tests and fuzzing: the same interface as real
// files, plus faults that can be armed (a failing read, a short write).
#pragma once

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "shell/imagen.h"

namespace tovarn {

class EntornoMemoria : public EntornoImagenes {
 public:
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta) override;
  // Read-only: every write through it fails. kEnUso for a path held in `en_uso`.
  std::unique_ptr<ArchivoImagen> abrir_lectura(const std::string& ruta,
                                               Apertura& estado) override;
  bool crear(const std::string& ruta, std::uint64_t tamano) override;

  // The bytes of an image; created empty when absent.
  std::vector<unsigned char>& bytes(const std::string& ruta) { return imagenes_[ruta]; }
  bool existe(const std::string& ruta) const { return imagenes_.count(ruta) != 0; }

  // Faults: the k-th read (or write) from now on, counted from 1, fails; 0 disarms.
  // A failing write stores only its first half, as a short write would.
  long long fallar_lectura = 0;
  long long fallar_escritura = 0;
  long long lecturas = 0;
  long long escrituras = 0;
  // Images that another process holds exclusively.
  std::set<std::string> en_uso;

 private:
  std::map<std::string, std::vector<unsigned char>> imagenes_;
};

}  // namespace tovarn
