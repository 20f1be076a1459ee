// The EXT3 bitmap reports: one value per inode or block, 1 in use and 0 free.
#include <string>
#include <vector>

#include "disco/mbr.h"
#include "registros/ext3_layout.h"
#include "reportes/archivo.h"
#include "reportes/reportes.h"
#include "reportes/valores.h"

namespace tovarn {

namespace {

// Writes the report of the bitmap of n bytes at absolute offset `bitmap`.
ResultadoReporte reporte_bitmap(DiscoAbierto& disco, EntornoImagenes& entorno,
                                std::string_view fecha, std::string_view nombre, const char* titulo,
                                long long (Ext3Layout::*bitmap)() const) {
  Imagen& img = disco.imagen();
  Ext3Layout l = abrir_ext3(img, ubicar_particion(img, 1).inicio);
  // A bitmap is n bytes, well under a megabyte on the largest disk: one read.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(l.n));
  img.leer((l.*bitmap)(), bytes);
  std::string ruta = ruta_reporte(disco, nombre, fecha);
  return {ruta, escribir_reporte(entorno, ruta, [&](std::ostream& out) {
            out << titulo << '\n';
            ListaValores valores(out);
            for (unsigned char b : bytes) valores.agregar(std::to_string(b));
            valores.cerrar();
          })};
}

}  // namespace

ResultadoReporte EXT3_reporte_inodos(DiscoAbierto& disco, EntornoImagenes& entorno,
                                     std::string_view fecha) {
  return reporte_bitmap(disco, entorno, fecha, "inodos", "Reporte de inodos:\n",
                        &Ext3Layout::bitmap_inodos);
}

ResultadoReporte EXT3_reporte_bloques(DiscoAbierto& disco, EntornoImagenes& entorno,
                                      std::string_view fecha) {
  return reporte_bitmap(disco, entorno, fecha, "bloques", "Reporte de bloques:\n",
                        &Ext3Layout::bitmap_bloques);
}

}  // namespace tovarn
