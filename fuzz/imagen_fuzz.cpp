// libFuzzer target: a populated in-memory disk damaged by a short list of byte patches,
// then one part of a fixed script, chosen by the input, on it: walked, browsed, changed
// through the disk menu (then verified), reported, or only verified.
#include <cstdint>

#include "objetivo.h"
#include "support/fuzz_imagen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  return informar(tovarn::prueba::fuzz_imagen({reinterpret_cast<const char*>(datos), n}));
}
