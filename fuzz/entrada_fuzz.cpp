// libFuzzer target: arbitrary bytes as the standard input of a disk-menu session on a
// freshly partitioned in-memory disk.
#include <cstdint>

#include "objetivo.h"
#include "support/fuzz_entrada.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  return informar(tovarn::prueba::fuzz_entrada({reinterpret_cast<const char*>(datos), n}));
}
