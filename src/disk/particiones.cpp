// The partition dialogues (not built yet: the menu shows them and does nothing).
#include "disk/particiones.h"

namespace tovarn {

void crear_particion_opciones(Contexto&, const Disco&) {}
void formatear_particion(Contexto&, const Disco&) {}

}  // namespace tovarn
