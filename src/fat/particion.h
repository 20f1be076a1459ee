// One FAT partition opened for one operation: the image, the layout and the boot, with
// the table and data regions read in large runs and records written in coalesced runs.
#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "fat/layout.h"
#include "fat/registros.h"
#include "shell/contexto.h"
#include "shell/disco.h"
#include "shell/imagen.h"

namespace tovarn::fat_interno {

// The records of one region last read, kept for the length of one operation so that
// its later scans of the same records read nothing again. Writes to the region forget
// it (escribir_tablas, escribir_datos).
struct VentanaRegion {
  std::unique_ptr<unsigned char[]> buf;
  std::size_t capacidad = 0;  // bytes buf holds room for
  long long desde = 0;        // first record held, 0 when none
  long long cuantos = 0;
  long long siguiente_run = 0;  // records the next read that goes on is to take
};

struct ParticionFat {
  Imagen img;
  FatLayout l;
  Boot boot;
  VentanaRegion tablas_leidas{};
  VentanaRegion datos_leidos{};
};

// Opens the disk's image, finds the partition the selector names and reads its boot.
// Throws DiscoDanado when that partition does not hold FAT or its boot is not sound.
ParticionFat abrir_particion_fat(Contexto& ctx, int selector, const Disco& disco);

// Before an operation changes counters: each used/free pair lies in 0..n and adds up to
// n. Throws DiscoDanado otherwise, so that no change starts from counters it cannot keep.
void comprobar_contadores(const ParticionFat& p);

// abrir_particion_fat followed by comprobar_contadores: how every change opens.
ParticionFat abrir_para_cambiar(Contexto& ctx, int selector, const Disco& disco);

void guardar_boot(ParticionFat& p);

// A record's `estado` reads 0.
bool es_libre(std::span<const unsigned char> registro);
// The text of a field equals `texto` exactly (no copy made).
bool texto_es(std::span<const unsigned char> registro, const Campo& campo, std::string_view texto);
// The text of a field as a view into the record (valid while the record is).
std::string_view vista_texto(std::span<const unsigned char> registro, const Campo& campo);
// A table entry is a folder when it names no content.
bool es_carpeta(const Tabla& t);

// Reads the records of one region on demand. A read that goes on where the last one
// ended grows (up to about 1 MiB), one that jumps starts small again, and a caller that
// knows it will go on through at least `al_menos` records from k has them read at once;
// so a scan of the used part reads it in one transfer and a chain that jumps reads
// little. The buffer is reused and never zero-filled. Numbers must lie in 1..n.
class LectorRegion {
 public:
  LectorRegion(Imagen& img, VentanaRegion& ventana, long long inicio_region,
               std::size_t tamano_registro, long long n);
  std::span<const unsigned char> registro(long long k, long long al_menos = 1);
  long long n() const { return n_; }

 private:
  Imagen& img_;
  VentanaRegion& v_;
  long long inicio_;
  std::size_t tamano_;
  long long n_;
};

// Readers over the partition's table and data regions, sharing what it has read.
LectorRegion lector_tabla(ParticionFat& p);
LectorRegion lector_datos(ParticionFat& p);

// Visits the used table records from 1 upwards, as every table scan does: free records
// are skipped and the scan stops at the table's end or once as many used records as
// `tablas_usadas` holds have been seen. `visita(k, tabla)` returns false to stop.
template <class F>
void recorrer_tabla(ParticionFat& p, F&& visita) {
  LectorRegion lector = lector_tabla(p);
  long long por_ver = p.boot.numero(Boot::tablas_usadas);
  for (long long k = 1; k <= p.l.n && por_ver > 0; ++k) {
    auto r = lector.registro(k, por_ver);
    if (es_libre(r)) continue;
    --por_ver;
    Tabla t;
    std::copy(r.begin(), r.end(), t.bytes.begin());
    if (!visita(k, t)) return;
  }
}

// The records an operation frees and takes, laid over what a region holds, so that the
// free records it will leave can be found before anything is written. Both sorted; a
// record in both is taken (an edit frees its old chain and takes its first record again).
struct Cambios {
  std::vector<long long> liberados;
  std::vector<long long> tomados;
  bool libre(long long k, bool libre_en_imagen) const;
};

// The first `cuantos` records from 1 upwards that are free once `cambios` apply (fewer
// when the region has no more), in ascending order. `usados` is what the boot counts
// as used in the region: with sound counters the records looked for lie among the first
// usados + taken + cuantos, which are then read at once.
std::vector<long long> primeros_libres(LectorRegion& lector, const Cambios& cambios,
                                       long long cuantos, long long usados);

// Writes records given as (number, record) at region start + (number - 1) * size,
// records with consecutive numbers in one write of up to about 1 MiB.
void escribir_runs(Imagen& img, long long inicio_region, std::size_t tamano,
                   std::vector<std::pair<long long, std::span<const unsigned char>>> registros);

// Writes table or data records of the partition; what it had read of that region is
// forgotten.
void escribir_tablas(ParticionFat& p, const std::vector<std::pair<long long, Tabla>>& registros);
void escribir_datos(ParticionFat& p, const std::vector<std::pair<long long, Datos>>& registros);

// The bytes a free record holds.
Tabla tabla_libre();
Datos datos_libre();

}  // namespace tovarn::fat_interno
