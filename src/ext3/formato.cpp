// The EXT3 formatter: a fresh partition written front to back in large runs.
#include "ext3/formato.h"

#include <algorithm>
#include <vector>

#include "ext3/piezas.h"
#include "imagen/escritor.h"
#include "registros/disco.h"
#include "registros/ext3_layout.h"

namespace tovarn {

namespace {

// Inodes, blocks and journal entries share the one count n. With n = 10 all three totals read 10,
// and the free counts read 9, 9 and 10, because the root takes an inode and a block but no journal
// entry.
Superbloque superbloque_nuevo(const Ext3Layout& l, const std::string& fecha) {
  Superbloque sb;
  sb.poner(Superbloque::cantidad_inodos, l.n);
  sb.poner(Superbloque::cantidad_bloques, l.n);
  sb.poner(Superbloque::cantidad_logs, l.n);
  sb.poner(Superbloque::tamano_bloque, "67");
  sb.poner(Superbloque::firma_disco, "51493");
  sb.poner(Superbloque::bloques_libres, l.n - 1);
  sb.poner(Superbloque::inodos_libres, l.n - 1);
  sb.poner(Superbloque::logs_libres, l.n);
  sb.poner(Superbloque::fecha_creacion, fecha);
  sb.poner(Superbloque::fecha_montaje, kFechaNula);
  sb.poner(Superbloque::fecha_desmontaje, kFechaNula);
  sb.poner(Superbloque::numero_montajes, "0");
  // The three region starts are stored as the layout's relative offsets; abrir_ext3 rejects a
  // superblock whose starts differ from them.
  sb.poner(Superbloque::inicio_bitacora, l.rel_bitacora());
  sb.poner(Superbloque::inicio_inodos, l.rel_inodos());
  sb.poner(Superbloque::inicio_bloques, l.rel_bloques());
  // The root holds inode 1 and block 1; a partition of one inode has none free.
  long long siguiente = l.n > 1 ? 2 : 0;
  sb.poner(Superbloque::siguiente_inodo_libre, siguiente);
  sb.poner(Superbloque::siguiente_bloque_libre, siguiente);
  sb.poner(Superbloque::siguiente_log_libre, "0");
  return sb;
}

Inodo raiz(const std::string& fecha) {
  Inodo i = inodo_libre(1, fecha);
  i.poner(Inodo::i_tipo, "dir");
  // The length of ". 1\n.. 1\n", the text put in block 1: 4 bytes for the first line and 5 for the
  // second.
  i.poner(Inodo::i_tam_archivo, "9");
  i.poner(Inodo::i_asig_bloques, "1");
  i.poner(Inodo::i_block1, "1");
  return i;
}

}  // namespace

// Both size checks throw before the first write, so a refused partition leaves the image as it
// was.
long long ext(Imagen& img, long long tamano, long long inicio,
              const std::function<std::string()>& fecha) {
  long long n = Ext3Layout::n_para_tamano(tamano);
  if (n < 1) throw DiscoDanado("particion EXT3 demasiado pequeña");
  Ext3Layout l = Ext3Layout::para(inicio, n);
  if (!img.contiene(inicio, l.usados()))
    throw DiscoDanado("la particion EXT3 no cabe en la imagen");

  // Superblock and both bitmaps, the root's inode and block in use.
  Superbloque sb = superbloque_nuevo(l, fecha());
  // One buffer holds the superblock area, then n inode bytes, then n block bytes, where 0 means
  // free. With n = 10 the root's block entry lies 10 bytes after its inode entry.
  std::vector<unsigned char> cabeza(static_cast<std::size_t>(kExt3Cabecera + 2 * n), 0);
  std::copy(sb.bytes.begin(), sb.bytes.end(), cabeza.begin());
  cabeza[kExt3Cabecera] = 1;
  cabeza[static_cast<std::size_t>(kExt3Cabecera + n)] = 1;
  img.escribir(inicio, cabeza);

  // Records are appended one after another from inode 1, so their order must follow their numbers.
  EscritorEnOrden inodos(img, l.inodo(1));
  inodos.agregar(raiz(fecha()));
  // Free inodes differ only in their number: one is built, then renumbered for each.
  Inodo libre = inodo_libre(2, fecha());
  for (long long k = 2; k <= n; ++k) {
    libre.poner(Inodo::id, k);
    inodos.agregar(libre);
  }
  inodos.vaciar();

  EscritorEnOrden bloques(img, l.bloque(1));
  bloques.agregar(bloque_con(". 1\n.. 1\n"));
  // With n = 1 the count is 0 and the root's block is the only one.
  bloques.agregar(bloque_libre(), n - 1);
  bloques.vaciar();

  img.escribir_ceros(l.log(1), n * kTamanoLog);

  // The partition is counted last: a write that throws earlier leaves the header's count
  // unchanged.
  Disco cabecera = img.leer_registro<Disco>(0);
  cabecera.poner(Disco::particiones, cabecera.numero(Disco::particiones) + 1);
  img.escribir_registro(0, cabecera);

  return l.usados();
}

}  // namespace tovarn
