// libFuzzer target: a populated in-memory disk damaged by a short list of byte patches,
// browsed and changed through the disk menu by a fixed script, then verified.
#include <cstdint>

#include "objetivo.h"
#include "support/fuzz_imagen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  return informar(tovarn::prueba::fuzz_imagen({reinterpret_cast<const char*>(datos), n}));
}
