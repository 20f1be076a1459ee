// Comparing a disk image left by the program with the model of what it must hold.
#pragma once

#include <gtest/gtest.h>

#include "support/arbol_particiones.h"
#include "support/modelo.h"

namespace tovarn::prueba {

// Success when both partitions hold exactly the model's tree and contents, every entry
// lies in the EXT3 inodes and FAT table records the model numbered, the EXT3 folder
// contents read back (through the library) as the model writes them, the free counters
// and mount counters agree, both journals hold the model's records, and each partition
// keeps its own invariants.
::testing::AssertionResult imagen_como_modelo(const Modelo& modelo, const Bytes& imagen);

}  // namespace tovarn::prueba
