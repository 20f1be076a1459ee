// What every fuzz target shares: the per-process set-up and how a broken rule is told
// to libFuzzer (a message on standard error, then abort, which it records as a crash).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/fuzz_sesion.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tovarn::prueba::preparar_proceso_fuzz();
  return 0;
}

inline int informar(const std::string& fallo) {
  if (!fallo.empty()) {
    std::fprintf(stderr, "\n%s\n", fallo.c_str());
    std::abort();
  }
  return 0;
}
