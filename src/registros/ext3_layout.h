// Where everything lies in an EXT3 partition, all sized from one number n.
//
//   P + 0            superbloque (185 bytes)
//   P + 185          inode bitmap, n bytes (byte k-1 is inode k)
//   P + 185 + n      block bitmap, n bytes
//   P + 185 + 2n     inode table, inodes 1..n of 133 bytes     (inicio_inodos)
//   P + 185 + 135n   block area, blocks 1..n of 67 bytes       (inicio_bloques)
//   P + 185 + 202n   journal, slots 1..n of 1238 bytes         (inicio_bitacora)
//
// n = (partition size - 185) / 1440; the partition uses n * 1440 + 185 bytes.
#pragma once

#include "imagen/imagen.h"
#include "registros/ext3.h"
#include "registros/log.h"

namespace tovarn {

inline constexpr long long kExt3Cabecera = Superbloque::kTamano;
inline constexpr long long kTamanoInodo = Inodo::kTamano;
inline constexpr long long kTamanoBloque = Bloque::kTamano;
inline constexpr long long kTamanoLog = Log::kTamano;
// What one more of each numbered thing takes: a byte of each bitmap, an inode, a block
// and a journal slot (1440 bytes).
inline constexpr long long kExt3Unidad = 1 + 1 + kTamanoInodo + kTamanoBloque + kTamanoLog;

struct Ext3Layout {
  long long inicio = 0;  // P, absolute
  long long n = 0;

  static Ext3Layout para(long long inicio, long long n) { return {inicio, n}; }
  static long long n_para_tamano(long long tamano_particion) {
    return tamano_particion < kExt3Cabecera ? 0 : (tamano_particion - kExt3Cabecera) / kExt3Unidad;
  }
  long long usados() const { return n * kExt3Unidad + kExt3Cabecera; }

  // Relative region starts, as the superblock stores them.
  long long rel_inodos() const { return kExt3Cabecera + 2 * n; }
  long long rel_bloques() const { return rel_inodos() + kTamanoInodo * n; }
  long long rel_bitacora() const { return rel_bloques() + kTamanoBloque * n; }

  // Absolute positions.
  long long bitmap_inodos() const { return inicio + kExt3Cabecera; }
  long long bitmap_bloques() const { return inicio + kExt3Cabecera + n; }
  long long inodo(long long k) const { return inicio + rel_inodos() + (k - 1) * kTamanoInodo; }
  long long bloque(long long k) const { return inicio + rel_bloques() + (k - 1) * kTamanoBloque; }
  long long log(long long k) const { return inicio + rel_bitacora() + (k - 1) * kTamanoLog; }

  bool inodo_valido(long long k) const { return k >= 1 && k <= n; }
  bool bloque_valido(long long k) const { return k >= 1 && k <= n; }
  // Throw DiscoDanado naming what was found when k is not a number of its region.
  void comprobar_inodo(long long k) const;
  void comprobar_bloque(long long k) const;
};

// Reads the superblock at P and checks it against the layout arithmetic (equal counts,
// the region starts n gives, the whole partition inside the image); throws DiscoDanado
// otherwise. Every EXT3 operation starts here.
Ext3Layout abrir_ext3(Imagen& imagen, long long inicio, Superbloque* superbloque = nullptr);

}  // namespace tovarn
