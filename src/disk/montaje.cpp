// Mounting (not built yet: the menu shows it and does nothing).
#include "disk/montaje.h"

namespace tovarn {

void montar_particion(Contexto&, const Disco&) {}

}  // namespace tovarn
