// Mirrored changes run without a dialogue, as the program runs them after it, for the
// recovery's power-cut tests.
#pragma once

#include <string>
#include <vector>

#include "imagen/imagen.h"

namespace tovarn::prueba {

// A change on the paired test tree, by kind.
enum class TipoCambio {
  kCrearCarpeta,
  kCrearArchivo,
  kEliminarArchivo,
  kEliminarCarpeta,
  kRenombrar,
  kEditar,
};

struct CambioPrueba {
  TipoCambio tipo;
  std::vector<std::string> carpeta;  // the folder it is made in, names from the root
  std::string nombre;
  std::string segundo;  // a rename's new name; a created or edited file's content
};

// Runs the change as the program does after its dialogue (the plan, then the
// application) on disk `nombre` of `entorno`, dated `fecha`; a stop met on the way (a
// failed write) ends it, as it would end the run. Returns false when the plan refused
// it.
bool aplicar_cambio(EntornoImagenes& entorno, const std::string& nombre, bool ext3_activa,
                    const CambioPrueba& cambio, const std::string& fecha);

inline constexpr const char* kDisco = "dk";
inline constexpr const char* kRutaDisco = "sistema/dk";
inline constexpr const char* kFechaCambios = "07/07/07 07:07";

// The bytes of disk dk (4 MB, EXT3 or FAT active) holding a small tree paired on both
// partitions, made by mirrored changes: docs/ with a, largo (300 characters, a
// continuation), sub/ with b and hondo/ with z; and nota at the root.
const std::vector<unsigned char>& disco_con_arbol(bool ext3_activa);

// The bytes of disk dk (4 MB, EXT3 or FAT active, the FAT protection answered with
// `proteccion`) after `cambios`, mirrored, in turn; a change that fails throws.
std::vector<unsigned char> disco_con_cambios(bool ext3_activa,
                                             const std::vector<CambioPrueba>& cambios,
                                             const std::string& proteccion = "2\n");

}  // namespace tovarn::prueba
