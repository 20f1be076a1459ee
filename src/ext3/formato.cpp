// The EXT3 formatter (not built yet).
#include "ext3/formato.h"

namespace tovarn {

long long ext(Contexto&, long long, long long, const Disco&) { return 0; }

}  // namespace tovarn
