// The displays (not built yet: the menu shows them and does nothing).
#include "disk/mostrar.h"

namespace tovarn {

void mostrar_mbr(Contexto&, const Disco&) {}
void mostrar_datos_sistema(Contexto&, const Disco&) {}

}  // namespace tovarn
