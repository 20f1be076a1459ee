// The FAT formatter (not built yet).
#include "fat/formato.h"

namespace tovarn {

long long fat(Contexto&, long long, long long, const Disco&) { return 0; }

}  // namespace tovarn
