// Read-only walks over an EXT3 partition: recursive listing, search, path trace. Each
// hands what it finds to the caller as it goes, so that a damage met halfway (thrown as
// DiscoDanado) comes after everything found before it.
#pragma once

#include <functional>
#include <string_view>

#include "ext3/cadena.h"
#include "ext3/particion.h"

namespace tovarn {

// A path a walk reports: the folder's path text and the entry's name.
using RutaHallada = std::function<void(std::string_view ruta)>;

// Every line of every folder below `inodo` (depth first, a folder's lines before the
// folders in it), each as its path; nothing when `inodo` is not a folder.
void EXT3listar_recursivo(ParticionExt3& particion, std::string_view ruta, long long inodo,
                          const RutaHallada& hallada);
// kind 1 folder, 0 file; recurse 1 searches, 0 only probes the kind. The path of every
// entry called `nombre` of that kind goes to `hallada`. Returns 1 when the inode is a
// folder.
int EXT3buscar_carpeta_folder(ParticionExt3& particion, std::string_view ruta, long long inodo,
                              std::string_view nombre, int tipo, int recursivo,
                              const RutaHallada& hallada);

// What the trace of a path hands out: every inode on it (the first, and each entry
// found) before its content is walked and shown to `cadena`, and the path of each
// entry found.
struct VisorRuta {
  VisorCadena cadena;
  std::function<void(std::string_view ruta)> encontrado;
};
void EXT3ruta_inodos_bloques(ParticionExt3& particion, std::string_view ruta, long long inodo,
                             std::string_view path, const VisorRuta& visor);

}  // namespace tovarn
