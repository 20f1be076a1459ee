// The command line: the verifier, the usage and the version, beside the interactive run.
#pragma once

#include <ostream>

namespace tovarn {

inline constexpr const char* kVersion = "tovarn 1.0.0";

// Serves the options "--verificar NOMBRE", "--reparar NOMBRE", "--mapa NOMBRE", "--help"
// (or "--ayuda") and "--version".
// Returns false when there are no arguments: the interactive run follows. Otherwise
// returns true with the exit status in `estado`: the verifier's status (0 sound,
// 1 problems found, 2 not verifiable) with its lines on `salida`; the picture's status
// (0 written, 2 not) with its page's path on `salida`; the repair's status (0 sound
// afterwards, 1 not, 2 not repairable) with its lines on `salida`; 0 after the usage or
// the version on `salida`; 2 after an error and the usage on `errores` for an unknown
// option or a missing or extra argument.
bool atender_argumentos(int argc, char** argv, std::ostream& salida, std::ostream& errores,
                        int& estado);

}  // namespace tovarn
