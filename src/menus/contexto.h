// The state shared by one run: the console, the images' environment and the globals
// that every operation may read or set. Tests build a fresh one per case.
#pragma once

#include <string>

#include "consola/consola.h"
#include "disco/almacen.h"
#include "imagen/imagen.h"

namespace tovarn {

struct Globales {
  std::string directorio;  // path of the image being worked on
  std::string fecha;       // the last date stamp taken
  int login = 0;           // 1 while the FAT partition may be used in this mount
  int ifor = 0;            // loop counter of the zero fill and the formatters
};

struct Contexto {
  Contexto(Consola& consola, EntornoImagenes& entorno) : consola(consola), entorno(entorno) {}
  Contexto(const Contexto&) = delete;
  Contexto& operator=(const Contexto&) = delete;
  Consola& consola;
  EntornoImagenes& entorno;
  Globales g;
};

}  // namespace tovarn
