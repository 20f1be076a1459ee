// Reading the boot record and turning a selector into a partition.
#include "disco/mbr.h"

#include <string>

namespace tovarn {

// Reads the boot record and turns a selector into a partition's start and file system. The record
// names one file system only, so the mirror is taken to carry the other.
Mbr leer_mbr(Imagen& imagen) {
  return imagen.leer_registro<Mbr>(kOffsetMbr);
}

bool mbr_nombra_sistema(const Mbr& mbr) {
  return mbr.es(Mbr::sistema_archivos, "EXT3") || mbr.es(Mbr::sistema_archivos, "FAT");
}

Particion ubicar_particion(const Mbr& mbr, int selector, const Imagen& imagen) {
  bool activa_ext3 = mbr.es(Mbr::sistema_archivos, "EXT3");
  long long inicio = mbr.numero(selector != 0 ? Mbr::inicio_activa : Mbr::inicio_raid);
  if (inicio < kInicioPrimeraParticion || !imagen.contiene(inicio, 1)) {
    throw DiscoDanado("inicio de particion fuera de la imagen: " + std::to_string(inicio));
  }
  // With "FAT" recorded, selector 1 gives FAT and selector 0 EXT3. A record naming neither also
  // counts as FAT on the active side.
  bool ext3 = selector != 0 ? activa_ext3 : !activa_ext3;
  return {inicio, ext3 ? SistemaArchivos::kExt3 : SistemaArchivos::kFat};
}

Particion ubicar_particion(Imagen& imagen, int selector) {
  return ubicar_particion(leer_mbr(imagen), selector, imagen);
}

}  // namespace tovarn
