// One FAT partition opened for one operation: the open disk's image, the layout and the boot, with
// the table and data regions read in large runs and records written in coalesced runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "disco/disco_abierto.h"
#include "imagen/imagen.h"
#include "registros/fat.h"
#include "registros/fat_layout.h"

namespace tovarn::fat_interno {

// The records of one region last read, shared by the readers of one operation. Where
// the image lies in memory it only points at the region seen in place (a reader of its
// own instead cost the long FAT session 0.2% more instructions under callgrind); where
// it does not, it holds the run last read as a copy. Writes to the region forget it
// (escribir_tablas, escribir_datos), so that no reader alive across a write sees a
// copy older than the image.
struct VentanaRegion {
  std::unique_ptr<unsigned char[]> buf;
  std::size_t capacidad = 0;             // bytes buf holds room for
  const unsigned char* datos = nullptr;  // the records held: in buf or seen in place
  long long desde = 0;                   // first record held, 0 when none
  long long cuantos = 0;
  long long siguiente_run = 0;  // records the next read that goes on is to take
};

struct ParticionFat {
  Imagen& img;  // the open disk's
  FatLayout l;
  Boot boot;
  VentanaRegion tablas_leidas{};
  VentanaRegion datos_leidos{};
};

// Finds the partition of that side of the open disk and reads its boot. Throws
// DiscoDanado when that partition does not hold FAT or its boot is not sound.
ParticionFat abrir_particion_fat(DiscoAbierto& disco, Lado lado);

// Before an operation changes counters: each used/free pair lies in 0..n and adds up to
// n. Throws DiscoDanado otherwise, so that no change starts from counters it cannot keep.
void comprobar_contadores(const ParticionFat& p);

// abrir_particion_fat followed by comprobar_contadores: how every change opens.
ParticionFat abrir_para_cambiar(DiscoAbierto& disco, Lado lado);

void guardar_boot(ParticionFat& p);

// A record's `estado` reads 0 (any text other than "0" or a leading digit is parsed).
bool es_libre_por_numero(std::span<const unsigned char> registro);
inline bool es_libre(std::span<const unsigned char> registro) {
  // Every FAT record opens with the same three-byte `estado`. The texts the program
  // writes ("1", "0") are told apart by their first bytes; anything else is parsed.
  const unsigned char* f = registro.data() + Tabla::estado.offset;
  if (f[0] >= '1' && f[0] <= '9') return false;
  if (f[0] == '0' && !(f[1] >= '0' && f[1] <= '9')) return true;
  return es_libre_por_numero(registro);
}

// A text looked for in one field of many records. The field's first eight bytes (with
// the NUL that ends a shorter text) are compared as one word; the rest of a longer text
// only when they match. Answers as texto_es (the codec's) does.
class TextoBuscado {
 public:
  TextoBuscado(const Campo& campo, std::string_view texto) : campo_(campo), texto_(texto) {
    if (texto.size() > campo.ancho || campo.ancho < sizeof(valor_)) return;
    palabra_ = true;
    unsigned char valor[sizeof(valor_)] = {};
    unsigned char mascara[sizeof(valor_)] = {};
    const std::size_t cubiertos = std::min(sizeof(valor_), texto.size() + 1);
    for (std::size_t i = 0; i < cubiertos; ++i) {
      valor[i] = i < texto.size() ? static_cast<unsigned char>(texto[i]) : 0;
      mascara[i] = 0xff;
    }
    std::memcpy(&valor_, valor, sizeof(valor_));
    std::memcpy(&mascara_, mascara, sizeof(mascara_));
    completo_ = texto.size() < sizeof(valor_);
  }
  bool en(std::span<const unsigned char> registro) const {
    if (!palabra_) return texto_es(registro, campo_, texto_);
    std::uint64_t palabra;
    std::memcpy(&palabra, registro.data() + campo_.offset, sizeof(palabra));
    if ((palabra & mascara_) != valor_) return false;
    return completo_ || texto_es(registro, campo_, texto_);
  }

 private:
  Campo campo_;
  std::string_view texto_;
  bool palabra_ = false;   // the word comparison applies (the field holds eight bytes)
  bool completo_ = false;  // the word holds the whole text and its end
  std::uint64_t valor_ = 0;
  std::uint64_t mascara_ = 0;
};

// A used table record as a scan finds it, viewed where it was read: valid only until the
// scan reads on, so a visitor copies what it keeps (`copia`).
struct VistaTabla {
  std::span<const unsigned char> bytes;
  std::string texto(const Campo& c) const { return leer_texto(bytes, c); }
  long long numero(const Campo& c) const { return leer_numero_campo(bytes, c); }
  Tabla copia() const {
    Tabla t;
    std::copy(bytes.begin(), bytes.end(), t.bytes.begin());
    return t;
  }
};

// A table entry is a folder when it names no content.
inline bool es_carpeta(std::span<const unsigned char> registro) {
  return leer_numero_campo(registro, Tabla::primer_bloque) == -1;
}
inline bool es_carpeta(const VistaTabla& t) {
  return es_carpeta(t.bytes);
}
inline bool es_carpeta(const Tabla& t) {
  return es_carpeta(t.bytes);
}

// Reads the records of one region on demand. Where the image lies in memory (see
// Imagen::ver) the whole region is looked at in place and nothing is copied. Otherwise
// a read that goes on where the last one ended grows (up to about 1 MiB), one that jumps
// starts small again, and a caller that knows it will go on through at least `al_menos`
// records from k has them read at once; so a scan of the used part reads it in one
// transfer and a chain that jumps reads little. The buffer is reused and never
// zero-filled. Numbers must lie in 1..n.
class LectorRegion {
 public:
  LectorRegion(Imagen& img, VentanaRegion& ventana, long long inicio_region,
               std::size_t tamano_registro, long long n);
  std::span<const unsigned char> registro(long long k, long long al_menos = 1);
  // Record k and the records read with it, up to the end of what is held: as registro,
  // but a scan then walks the run in place. At least one record; a whole number of them.
  std::span<const unsigned char> tramo(long long k, long long al_menos = 1);
  std::size_t tamano() const { return tamano_; }
  long long n() const { return n_; }

 private:
  // Makes the window hold record k: the whole region seen in place, or a run read from k.
  void leer_desde(long long k, long long al_menos);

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
// `tablas_usadas` holds have been seen. `visita(k, tabla)` returns false to stop. A
// visitor taking a VistaTabla sees the record where it was read (it must not scan the
// table itself meanwhile); one taking a Tabla gets a copy.
template <class F>
void recorrer_tabla(ParticionFat& p, F&& visita) {
  LectorRegion lector = lector_tabla(p);
  long long por_ver = leer_numero_campo(p.boot.bytes, Boot::tablas_usadas);
  if (por_ver <= 0) return;
  for (long long k = 1; k <= p.l.n;) {
    // One record past the used part comes along: where a table without gaps has its
    // next free record, which a creation after this scan reads next.
    std::span<const unsigned char> tramo = lector.tramo(k, por_ver + 1);
    const unsigned char* const base = tramo.data();
    const unsigned char* const fin = base + tramo.size();
    for (const unsigned char* r = base; r != fin; r += Tabla::kTamano) {
      std::span<const unsigned char> registro(r, Tabla::kTamano);
      if (es_libre(registro)) continue;
      const long long numero = k + (r - base) / static_cast<long long>(Tabla::kTamano);
      bool sigue;
      if constexpr (std::is_invocable_v<F&, long long, const VistaTabla&>) {
        sigue = visita(numero, VistaTabla{registro});
      } else {
        sigue = visita(numero, VistaTabla{registro}.copia());
      }
      if (!sigue || --por_ver == 0) return;
    }
    k += static_cast<long long>(tramo.size() / Tabla::kTamano);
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
