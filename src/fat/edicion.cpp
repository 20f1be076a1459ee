// Replacing a file's content in place: the new chain starts at the old first record.
#include "fat/busqueda.h"
#include "fat/cadena.h"
#include "fat/pasos.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

void PasosFat::editar(std::string_view contenido, long long nivel, std::string_view nombre,
                      long long primer_bloque, std::string_view fecha) {
  ParticionFat& p = para_cambiar();
  std::optional<EntradaFat> archivo = buscar_archivo(p, nivel, nombre, primer_bloque);
  if (!archivo) return;  // a diverged mirror: nothing to free or write
  LectorRegion datos = lector_datos(p);
  CadenaFat vieja = seguir_cadena(datos, primer_bloque, true);
  archivo->tabla.poner(Tabla::fecha_modificacion, fecha);
  // The old chain is given back and the new one taken from its first record on, so the
  // entry's `primer_bloque` stays valid; further records are the lowest free ones.
  escribir_contenido(p, contenido, primer_bloque, Cambios{std::move(vieja.registros), {}});
  escribir_tablas(p, {{archivo->numero, archivo->tabla}});
  guardar_boot(p);
}

}  // namespace tovarn
