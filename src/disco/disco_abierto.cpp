// Opening a disk for one user action.
#include "disco/disco_abierto.h"

#include <memory>
#include <utility>

#include "disco/almacen.h"

namespace tovarn {

// Turns a disk name into its store path, opens the image there and keeps it for as long as the
// object lives. `particion` reads the boot record again at each call, so a change made to it
// through this image shows in the next answer.
DiscoAbierto::DiscoAbierto(EntornoImagenes& entorno, std::string_view nombre)
    : nombre_(nombre), imagen_(entorno.abrir(ruta_de_disco(nombre))) {}

DiscoAbierto::DiscoAbierto(std::string_view nombre, Imagen imagen)
    : nombre_(nombre), imagen_(std::move(imagen)) {}

std::optional<DiscoAbierto> DiscoAbierto::abrir(EntornoImagenes& entorno, std::string_view nombre,
                                                Apertura& estado) {
  std::unique_ptr<ArchivoImagen> archivo = entorno.abrir(ruta_de_disco(nombre), estado);
  if (!archivo) return std::nullopt;
  // The private constructor takes over the image just opened, so no second opening happens.
  return DiscoAbierto(nombre, Imagen(std::move(archivo)));
}

Particion DiscoAbierto::particion(Lado lado) {
  return ubicar_particion(imagen_, lado == Lado::kActiva ? 1 : 0);
}

}  // namespace tovarn
