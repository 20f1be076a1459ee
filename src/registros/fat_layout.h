// Where everything lies in a FAT partition, all sized from one number n.
//
//   start + 0            boot (345 bytes)
//   start + 345          table, records 1..n of 161 bytes      (inicio_tablas)
//   start + 345 + 161n   data, records 1..n of 72 bytes        (inicio_bloques)
//   start + 345 + 233n   journal, slots 1..n of 1238 bytes     (inicio_log)
//
// n = (partition size - 345) / 1471; the partition uses n * 1471 + 345 bytes.
#pragma once

#include "registros/fat.h"
#include "imagen/imagen.h"

namespace tovarn {

inline constexpr long long kFatCabecera = 345;
inline constexpr long long kFatUnidad = 1471;  // 161 + 72 + 1238
inline constexpr long long kFatTamanoLog = 1238;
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
  long long rel_bloques() const { return kFatCabecera + 161 * n; }
  long long rel_log() const { return kFatCabecera + 233 * n; }

  long long tabla(long long k) const { return inicio + rel_tablas() + (k - 1) * Tabla::kTamano; }
  long long datos(long long k) const { return inicio + rel_bloques() + (k - 1) * Datos::kTamano; }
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
