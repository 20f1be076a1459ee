// Replacing a file's content in place: the new chain starts at the old first record.
#include "fat/almacen.h"
#include "fat/busqueda.h"
#include "fat/cadena.h"
#include "fat/pasos.h"
#include "menus/ayudas.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

void FATeditar(Contexto& ctx, std::string_view contenido, long long nivel, std::string_view nombre,
               int selector, long long primer_bloque, const Disco& disco) {
  PasosFat(ctx, selector, disco).editar(contenido, nivel, nombre, primer_bloque);
}

void PasosFat::editar(std::string_view contenido, long long nivel, std::string_view nombre,
                      long long primer_bloque) {
  Contexto& ctx = ctx_;
  ParticionFat& p = para_cambiar();
  std::optional<EntradaFat> archivo = buscar_archivo(p, nivel, nombre, primer_bloque);
  if (!archivo) return;  // a diverged mirror: nothing to free or write
  LectorRegion datos = lector_datos(p);
  CadenaFat vieja = seguir_cadena(datos, primer_bloque, true);
  settime(ctx);
  archivo->tabla.poner(Tabla::fecha_modificacion, ctx.g.fecha);
  // The old chain is given back and the new one taken from its first record on, so the
  // entry's `primer_bloque` stays valid; further records are the lowest free ones.
  escribir_contenido(p, contenido, primer_bloque, Cambios{std::move(vieja.registros), {}});
  escribir_tablas(p, {{archivo->numero, archivo->tabla}});
  guardar_boot(p);
}

}  // namespace tovarn
