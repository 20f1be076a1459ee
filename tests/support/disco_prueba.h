// A disk in memory for library tests: created like the program creates one, optionally
// partitioned with both formatters, with a console on string streams.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "consola/consola.h"
#include "menus/contexto.h"
#include "registros/disco.h"
#include "imagen/imagen_memoria.h"

namespace tovarn::prueba {

enum class Orden { kNinguna, kExt3Fat, kFatExt3 };

class DiscoPrueba {
 public:
  // A blank disk of `megas` MB named `nombre`; with an order, both partitions are laid
  // out as the partition dialogue lays them (the FAT protection answered with
  // `proteccion`, "2\n" for none) and the boot record is written.
  explicit DiscoPrueba(Orden orden = Orden::kExt3Fat, int megas = 4,
                       const std::string& proteccion = "2\n", const std::string& nombre = "dk");

  Contexto& ctx() { return ctx_; }
  const Disco& disco() const { return disco_; }
  EntornoMemoria& entorno() { return entorno_; }
  std::vector<unsigned char>& bytes() { return entorno_.bytes(ruta_); }

  // Replaces what the console will read next.
  void entrada(const std::string& texto);
  // What was printed since the last call.
  std::string salida();

  long long inicio_activa() const { return inicio_activa_; }
  long long inicio_raid() const { return inicio_raid_; }

 private:
  EntornoMemoria entorno_;
  std::istringstream in_;
  std::ostringstream out_;
  Consola consola_;
  Contexto ctx_;
  Disco disco_;
  std::string ruta_;
  long long inicio_activa_ = 0;
  long long inicio_raid_ = 0;
};

}  // namespace tovarn::prueba
