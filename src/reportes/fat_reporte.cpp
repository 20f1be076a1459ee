// The FAT data report: the first character of each data record's `estado`.
#include <algorithm>
#include <string>
#include <vector>

#include "disco/mbr.h"
#include "registros/fat_layout.h"
#include "reportes/archivo.h"
#include "reportes/reportes.h"
#include "reportes/valores.h"

namespace tovarn {

// Builds a text list with one character per data record of the first partition. The boot record
// gives the count, and records are read in blocks of up to 1 MiB, so memory stays bounded whatever
// the partition's size.
ResultadoReporte FAT_reporte_datos(DiscoAbierto& disco, EntornoImagenes& entorno,
                                   std::string_view fecha) {
  Imagen& img = disco.imagen();
  Boot boot;
  FatLayout l = abrir_fat(img, ubicar_particion(img, 1).inicio, &boot);
  // The record count is taken from the journal counters, which must describe the
  // partition's n records.
  long long cuantos = boot.numero(Boot::logs_usados) + boot.numero(Boot::logs_libres);
  // Checked before the report file is asked for. Zero passes: the loop is then skipped and the
  // list is just its closing line end.
  if (cuantos < 0 || cuantos > l.n) {
    throw DiscoDanado("cantidad de registros de datos invalida: " + std::to_string(cuantos));
  }
  std::string ruta = ruta_reporte(disco, "bloques", fecha);
  return {ruta, escribir_reporte(entorno, ruta, [&](std::ostream& out) {
            out << "Reporte de bloques de datos:\n" << '\n';
            ListaValores valores(out);
            constexpr long long kTamano = Datos::kTamano;
            constexpr long long kPorLectura = (1 << 20) / kTamano;
            std::vector<unsigned char> buf;
            // Records count from 1. With 10 records and 4 per read, k takes 1, 5 and 9 and `trozo`
            // is 4, 4 and 2.
            for (long long k = 1; k <= cuantos; k += kPorLectura) {
              long long trozo = std::min(kPorLectura, cuantos - k + 1);
              buf.resize(static_cast<std::size_t>(trozo * kTamano));
              img.leer(l.datos(k), buf);
              for (long long i = 0; i < trozo; ++i) {
                valores.agregar(static_cast<char>(buf[i * kTamano + Datos::estado.offset]));
              }
            }
            valores.cerrar();
          })};
}

}  // namespace tovarn
