// Opening a disk for one user action.
#include "disco/disco_abierto.h"

#include "disco/almacen.h"

namespace tovarn {

DiscoAbierto::DiscoAbierto(EntornoImagenes& entorno, std::string_view nombre)
    : nombre_(nombre), imagen_(entorno.abrir(ruta_de_disco(nombre))) {}

Particion DiscoAbierto::particion(Lado lado) {
  return ubicar_particion(imagen_, lado == Lado::kActiva ? 1 : 0);
}

}  // namespace tovarn
