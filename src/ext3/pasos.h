// The EXT3 steps of one user action in one folder (the name check, the lookups, the
// room check and the change), on one partition of the open disk, the folder's content
// read once for all of them. Between the steps nothing but the journal may be written.
//
// A deletion and a rename are planned first (every check made, nothing written), then
// carried out: the caller journals and speaks between the plan and its writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ext3/liberacion.h"
#include "ext3/particion.h"

namespace tovarn {

// What deleting an entry from a folder finds.
struct EliminacionExt3 {
  enum class Hallazgo {
    kNoExiste,  // no line has the name
    kOtroTipo,  // the first line of the name is of the other kind: nothing changes
    kHallada,
  };
  Hallazgo hallazgo = Hallazgo::kNoExiste;
  // The folder's content to write back: every line again, without the lines of the name
  // (kOtroTipo: the content as it was).
  std::string contenido;
  // kHallada: everything the release frees, checked.
  PlanLiberacion plan;
};

// What renaming a file in a folder finds.
struct RenombreExt3 {
  std::string contenido;       // the folder's new content (see renombrar_lineas)
  std::vector<bool> archivos;  // per line of the old name, in order: whether it is a file
};

class PasosEnCarpeta {
 public:
  // Folder `carpeta` of the EXT3 partition on that side of the open disk, which must
  // outlive the steps.
  PasosEnCarpeta(DiscoAbierto& disco, Lado lado, long long carpeta);

  ParticionExt3& particion() { return particion_; }

  // How many lines of the folder are called `nombre` ("." and ".." included); 0 when
  // the inode is not a folder.
  int repetidos(std::string_view nombre);
  // The inode number of the entry called `nombre` (lines 3 on; "." and ".." are never
  // matched), or nullopt; a number outside the inode table is damage.
  std::optional<long long> buscar(std::string_view nombre);
  // Whether the entry `nombre` is there and in use as a folder (a file).
  bool tiene(std::string_view nombre, bool es_carpeta);
  // True when the partition has the free inodes and blocks that the change needs, the
  // growth of the folder content it causes included. Nothing is written.
  //  - creating an entry `nombre` (folder, or file with a content of `longitud`);
  //  - renaming `viejo` to `nuevo` (the folder content may grow).
  bool hay_espacio(std::string_view nombre, bool es_carpeta, long long longitud);
  bool hay_espacio_renombrar(std::string_view viejo, std::string_view nuevo);

  // The changes, each stamped with `fecha`; a change is the last step.
  void crear_carpeta(std::string_view nombre, std::string_view fecha);
  void crear_archivo(std::string_view nombre, std::string_view contenido, std::string_view fecha);

  // `tipo` "dir" or "file". Nothing is written.
  EliminacionExt3 planear_eliminacion(std::string_view tipo, std::string_view nombre);
  // Releases what a kHallada plan names.
  void liberar(const EliminacionExt3& eliminacion, std::string_view fecha);
  RenombreExt3 planear_renombre(std::string_view viejo, std::string_view nuevo);
  // Writes the folder's content anew (after a deletion or a rename): the last step.
  void reescribir_carpeta(std::string_view contenido, std::string_view fecha);

 private:
  // The folder's content, walked (and checked) on first need.
  const std::string& contenido();

  ParticionExt3 particion_;
  long long carpeta_;
  std::optional<std::string> contenido_;
};

// Whether inode k is in use as `tipo` ("dir" or "file"); number 0 is not. A number
// outside the inode table is damage.
bool inodo_es(ParticionExt3& particion, long long k, std::string_view tipo);

}  // namespace tovarn
