// Where everything lies in a FAT partition, all sized from one number n.
//
//   start + 0            boot (345 bytes)
//   start + 345          table, records 1..n of 161 bytes      (inicio_tablas)
//   start + 345 + 161n   data, records 1..n of 72 bytes        (inicio_bloques)
//   start + 345 + 233n   journal, slots 1..n of 1238 bytes     (inicio_log)
//
// n = (partition size - 345) / 1471; the partition uses n * 1471 + 345 bytes.
#pragma once

#include "imagen/imagen.h"
#include "registros/fat.h"
#include "registros/log.h"

namespace tovarn {

inline constexpr long long kFatCabecera = Boot::kTamano;
inline constexpr long long kTamanoTabla = Tabla::kTamano;
inline constexpr long long kTamanoDatos = Datos::kTamano;
inline constexpr long long kFatTamanoLog = Log::kTamano;
// What one more of each numbered thing takes: a table record, a data record and a
// journal slot (1471 bytes).
inline constexpr long long kFatUnidad = kTamanoTabla + kTamanoDatos + kFatTamanoLog;
// The largest depth a `nivel` field holds.
inline constexpr long long kFatNivelMaximo = 999;

struct FatLayout {
  long long inicio = 0;  // absolute
  long long n = 0;

  static FatLayout para(long long inicio, long long n) { return {inicio, n}; }
  static long long n_para_tamano(long long tamano_particion) {
    return tamano_particion < kFatCabecera ? 0 : (tamano_particion - kFatCabecera) / kFatUnidad;
  }
  long long usados() const { return n * kFatUnidad + kFatCabecera; }

  long long rel_tablas() const { return kFatCabecera; }
  long long rel_bloques() const { return rel_tablas() + kTamanoTabla * n; }
  long long rel_log() const { return rel_bloques() + kTamanoDatos * n; }

  long long tabla(long long k) const { return inicio + rel_tablas() + (k - 1) * kTamanoTabla; }
  long long datos(long long k) const { return inicio + rel_bloques() + (k - 1) * kTamanoDatos; }
  long long log(long long k) const { return inicio + rel_log() + (k - 1) * kFatTamanoLog; }

  bool valido(long long k) const { return k >= 1 && k <= n; }
  // Throw DiscoDanado naming what was found when k is not a record of its region.
  void comprobar_tabla(long long k) const;
  void comprobar_datos(long long k) const;
};

// Reads the boot at `inicio` and checks it against the layout arithmetic (n from
// `tamano_sistema`, the region starts, the partition inside the image); throws
// DiscoDanado otherwise. `boot`, when given, receives the record read (whatever the check
// then finds). Every FAT operation starts here.
FatLayout abrir_fat(Imagen& imagen, long long inicio, Boot* boot = nullptr);

}  // namespace tovarn
