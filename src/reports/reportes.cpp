// The reports menu (not built yet: the menu shows it and does nothing).
#include "reports/reportes.h"

namespace tovarn {

void reportes(Contexto&, const Disco&) {}

}  // namespace tovarn
