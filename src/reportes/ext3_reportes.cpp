// The EXT3 bitmap reports: one value per inode or block, 1 in use and 0 free.
#include <string>
#include <vector>

#include "disco/mbr.h"
#include "registros/ext3_layout.h"
#include "reportes/marco.h"
#include "reportes/reportes.h"
#include "reportes/valores.h"
#include "menus/ayudas.h"

namespace tovarn {

namespace {

// Writes the report of the bitmap of n bytes at absolute offset `bitmap`.
void reporte_bitmap(Contexto& ctx, const Disco& disco, std::string_view nombre, const char* titulo,
                    long long (Ext3Layout::*bitmap)() const) {
  set_disco(ctx, disco.texto(Disco::nombre));
  Imagen img(ctx.entorno.abrir(ctx.g.directorio));
  Ext3Layout l = abrir_ext3(img, ubicar_particion(img, 1).inicio);
  // A bitmap is n bytes, well under a megabyte on the largest disk: one read.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(l.n));
  img.leer((l.*bitmap)(), bytes);
  escribir_reporte(ctx, disco, nombre, [&](std::ostream& out) {
    out << titulo << '\n';
    ListaValores valores(out);
    for (unsigned char b : bytes) valores.agregar(std::to_string(b));
    valores.cerrar();
  });
}

}  // namespace

void EXT3_reporte_inodos(Contexto& ctx, const Disco& disco) {
  reporte_bitmap(ctx, disco, "inodos", "Reporte de inodos:\n", &Ext3Layout::bitmap_inodos);
}

void EXT3_reporte_bloques(Contexto& ctx, const Disco& disco) {
  reporte_bitmap(ctx, disco, "bloques", "Reporte de bloques:\n", &Ext3Layout::bitmap_bloques);
}

}  // namespace tovarn
