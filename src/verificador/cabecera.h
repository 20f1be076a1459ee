// Verifying the disk header and the boot record, and finding where the two file
// systems lie.
#pragma once

#include <optional>
#include <string>

#include "disco/mbr.h"
#include "imagen/imagen.h"
#include "registros/disco.h"
#include "verificador/informe.h"

namespace tovarn::verificacion {

// Why the image is not a disk image at all (shorter than a header, its size not
// `tamano` x 2^20, its `nombre` not the file's name), or nullopt when it is one; the
// header read is left in `disco`.
std::optional<std::string> no_es_disco(Imagen& img, const std::string& nombre, Disco& disco);

// Where a file system of the disk is to be checked.
struct UbicacionSistema {
  long long inicio;  // absolute offset of the partition's first byte
};

struct Disposicion {
  long long tamano_particion = 0;  // what the disk's size gives each partition
  std::optional<UbicacionSistema> ext3;
  std::optional<UbicacionSistema> fat;
};

// Checks the header's fields and the boot record against the disk's size: a blank
// disk (`particiones` 0, boot record empty) is sound and has no file system to check;
// a partitioned one has "EXT3" and "FAT" placed as the partition dialogue places them.
// Returns the file systems that lie inside the image, apart, where they can be checked.
Disposicion verificar_arranque(Imagen& img, const Disco& disco, Informe& inf);

}  // namespace tovarn::verificacion
