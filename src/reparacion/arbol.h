// A partition's tree read tolerantly, for repairs: every folder and file it can read,
// with what it is stored in, and the entries it cannot read reported, not fatal. The
// readers of each file system are reparacion/arbol_ext3.h and reparacion/arbol_fat.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "disco/disco_abierto.h"

namespace tovarn::reparacion {

// One folder or file of a tree.
struct Nodo {
  std::string nombre;  // "" for the root
  bool carpeta = false;
  // False when the entry's record or its content cannot be read whole (a number outside
  // its region, a chain that loops or meets a free record, a length that does not
  // match, an inode of no kind, a folder's lines that are not well formed): the entry
  // is there, but what it holds is not known. An unreadable folder has no children.
  bool legible = true;
  std::string problema;  // why it is not legible (or damaged)
  // An EXT3 folder whose lines are whole but whose storage does not match them (a
  // rewrite of its content was cut): `contenido` holds the lines taken, `bloques` only
  // its first block; it is to be written anew (rehacer_carpeta) before anything else
  // is done in it.
  bool danado = false;
  std::string contenido;  // a legible file's content (a damaged folder's lines)
  // Where it is stored: EXT3 its inode; FAT its table record (0 for the root).
  long long numero = 0;
  // What a legible entry's content occupies: EXT3 the continuation inodes and every
  // block; FAT the data records of its chain.
  std::vector<long long> inodos;
  std::vector<long long> bloques;
  std::vector<Nodo> hijos;  // a legible folder's entries, in their stored order

  const Nodo* hijo(std::string_view n) const;
  // The node at the path from here (names from the root), or null.
  const Nodo* buscar(const std::vector<std::string>& ruta) const;
};

struct ArbolParticion {
  Nodo raiz;
  // One line per entry found unreadable, with its path.
  std::vector<std::string> problemas;
};

// The tree of the partition on that side of the open disk, whichever file system it
// carries. DiscoDanado only when the partition itself cannot be opened (its first
// record is not sound), or its root or table cannot be read.
ArbolParticion leer_arbol(DiscoAbierto& disco, Lado lado);

// A path's names, cut at "/" ("docs/a/" and "docs/a" give {"docs", "a"}).
std::vector<std::string> partir_ruta(std::string_view ruta);

// The path of the entry `nombre` of the folder at `carpeta` ("" for the root), as the
// problem lines name it: "/docs/a".
std::string unir_ruta(const std::string& carpeta, const std::string& nombre);

}  // namespace tovarn::reparacion
