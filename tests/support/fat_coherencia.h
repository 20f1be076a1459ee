// A check of a FAT partition's invariants on an image's bytes, for tests to run after
// every change: counters, next-free fields, and every used data record in one chain.
#pragma once

#include <gtest/gtest.h>

#include <vector>

namespace tovarn::prueba {

// Succeeds when the FAT partition at `inicio` keeps its invariants:
// - tablas_usadas + tablas_libres == n and bloques_usados + bloques_libres == n, the
//   used counters equal to the records whose `estado` is not 0;
// - siguiente_tabla_libre and siguiente_bloque_libre name the lowest free record, or 0;
// - every free record holds exactly the bytes of a free record;
// - the chains of the used file entries hold every used data record exactly once, each
//   record's `id` its own number.
::testing::AssertionResult FatCoherente(const std::vector<unsigned char>& imagen, long long inicio);

}  // namespace tovarn::prueba
