// The stack of folders a read-only walk is inside, with the path text of each: the
// walks go depth first without recursion, so that a deep tree cannot exhaust the
// call stack, and an entry that leads back into the walk is damage.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ext3/lineas.h"
#include "ext3/particion.h"

namespace tovarn {

class Descenso {
 public:
  struct Marco {
    long long numero = 0;
    std::string contenido;
    std::vector<LineaCarpeta> lineas;
    std::size_t siguiente = 0;  // index of the next line to visit
    std::size_t linea = 0;      // index of the line being visited
    std::size_t largo_ruta = 0;
    std::string camino;  // what is left of a traced path (the trace only)
  };

  // `solo_ancestros`: an entry may lead to a folder met before elsewhere, only not to
  // one the walk is inside (the trace, which follows a typed path); otherwise every
  // folder is met once.
  Descenso(ParticionExt3& particion, std::string_view ruta, bool solo_ancestros);

  Marco& actual() { return pila_.back(); }
  // The path text of the folder on top.
  const std::string& ruta() const { return ruta_; }

  // Goes into folder `numero`, whose path adds `tramo` and whose content is `contenido`.
  Marco& entrar(long long numero, std::string_view tramo, std::string contenido);
  // Moves to the next line to visit (actual().linea), leaving every folder whose lines
  // are done; false when the walk is over.
  bool avanzar();

 private:
  ParticionExt3& part_;
  bool solo_ancestros_;
  std::string ruta_;
  std::vector<char> marcas_;
  std::deque<Marco> pila_;
};

// Reads the inode an entry line names, its number checked first.
Inodo inodo_de_linea(ParticionExt3& particion, const LineaCarpeta& linea, long long* numero);

}  // namespace tovarn
