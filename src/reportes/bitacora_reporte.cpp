// The journal report: one block per record in use of the active partition's journal.
#include <string>

#include "bitacora/bitacora.h"
#include "disco/mbr.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "registros/log.h"
#include "registros/texto.h"
#include "reportes/archivo.h"
#include "reportes/reportes.h"

namespace tovarn {

namespace {

// Writes the active partition's journal as text. `diario_activo` reduces either file system to the
// same three numbers, so the walk over the slots need not know which one it reads; each record
// whose state is 1 becomes a block, and the count in use lets the walk end early.
struct Diario {
  long long inicio;  // absolute offset of slot 1
  long long slots;
  long long en_uso;  // records in use, as the partition's counters give them
};

Diario diario_activo(Imagen& img) {
  Particion p = ubicar_particion(img, 1);
  if (p.sistema == SistemaArchivos::kExt3) {
    Superbloque sb;
    Ext3Layout l = abrir_ext3(img, p.inicio, &sb);
    // EXT3 has a slot per unit of `l.n` and stores only the free count: with n = 100 and 97 free,
    // 3 are in use.
    return {l.log(1), l.n, l.n - sb.numero(Superbloque::logs_libres)};
  }
  Boot boot;
  FatLayout l = abrir_fat(img, p.inicio, &boot);
  long long usados = boot.numero(Boot::logs_usados);
  long long slots = usados + boot.numero(Boot::logs_libres);
  // Here the slot count is the sum of two counters read from the disk, so it is checked against
  // the layout before the walk relies on it.
  if (slots < 0 || slots > l.n) {
    throw DiscoDanado("cantidad de registros de bitacora invalida: " + std::to_string(slots));
  }
  return {l.log(1), slots, usados};
}

void escribir_bloque(std::ostream& out, long long k, std::span<const unsigned char> r) {
  out << formato("\n--\nLog: %lld\n", k);
  out << "El tipo de operación a realizada: " << leer_texto(r, Log::tipo_operacion) << '\n';
  out << (leer_numero_campo(r, Log::es_carpeta) != 0 ? "Operacion realizada sobre carpeta"
                                                     : "Operacion realizada sobre archivo")
      << '\n';
  out << "Path: " << leer_texto(r, Log::path) << '\n';
  out << "Contenido: " << leer_texto(r, Log::contenido) << '\n';
  out << "Fecha de transaccion: " << leer_texto(r, Log::fecha_transaccion) << '\n';
}

}  // namespace

ResultadoReporte Bitacora_reporte(DiscoAbierto& disco, EntornoImagenes& entorno,
                                  std::string_view fecha) {
  Imagen& img = disco.imagen();
  // Located before the report file is created, so damage found here throws without starting a
  // file.
  Diario d = diario_activo(img);
  std::string ruta = ruta_reporte(disco, "bitacora", fecha);
  return {ruta, escribir_reporte(entorno, ruta, [&](std::ostream& out) {
            out << "Reporte de bitacora:\n" << '\n';
            long long mostrados = 0;
            Bitacora_recorrer(img, d.inicio, d.slots,
                              [&](long long k, std::span<const unsigned char> r) {
                                if (leer_numero_campo(r, Log::estado) != 1) return true;
                                escribir_bloque(out, k, r);
                                // Turns false at the last record counted in use, so the free slots
                                // after it are not visited. Records skipped above do not count,
                                // and with `en_uso` at 0 it never turns false.
                                return ++mostrados != d.en_uso;
                              });
            out << '\n';
          })};
}

}  // namespace tovarn
