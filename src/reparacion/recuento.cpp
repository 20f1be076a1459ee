// Recounting a partition: bitmaps, free records, counters and next-free fields.
#include "reparacion/recuento.h"

#include <vector>

#include "disco/mbr.h"
#include "ext3/piezas.h"
#include "fat/particion.h"
#include "imagen/errores.h"
#include "registros/ext3.h"
#include "registros/ext3_layout.h"
#include "registros/fat.h"
#include "registros/fat_layout.h"
#include "registros/log.h"
#include "verificador/lectura.h"

namespace tovarn::reparacion {

namespace {

// Marks in `usados` (indexed by number) what the tree's entries occupy: `propios` the
// entries' own numbers (and EXT3 continuation inodes), `contenido` their blocks.
void anotar(const Nodo& nodo, std::vector<char>& propios, std::vector<char>& contenido, bool ext3) {
  auto marcar = [](std::vector<char>& v, long long k) {
    if (k < 1 || k >= static_cast<long long>(v.size())) throw DiscoDanado("numero fuera de region");
    v[static_cast<std::size_t>(k)] = 1;
  };
  if (ext3 || nodo.numero != 0) marcar(propios, nodo.numero);
  for (long long k : nodo.inodos) marcar(propios, k);
  for (long long b : nodo.bloques) marcar(contenido, b);
  for (const Nodo& h : nodo.hijos) anotar(h, propios, contenido, ext3);
}

long long menor_libre(const std::vector<char>& usados) {
  for (std::size_t k = 1; k < usados.size(); ++k) {
    if (usados[k] == 0) return static_cast<long long>(k);
  }
  return 0;
}

long long cuantos(const std::vector<char>& usados) {
  long long c = 0;
  for (std::size_t k = 1; k < usados.size(); ++k) c += usados[k] != 0;
  return c;
}

// The slots in use from slot 1 up to the first free one. A free slot that is not blank
// (what a write cut while clearing a record leaves) is cleared.
long long contar_slots(Imagen& img, long long inicio, long long n) {
  long long usados = 0;
  bool libre_visto = false;
  std::vector<long long> sucios;
  // Runs of blank slots (most of a journal) are taken whole.
  verificacion::recorrer_registros<Log>(
      img, inicio, n,
      [&](long long k, std::span<const unsigned char> log) {
        if (leer_numero_campo(log, Log::estado) != 0) {
          if (!libre_visto) ++usados;
          return;
        }
        libre_visto = true;
        if (!en_cero(log)) sucios.push_back(k);
      },
      [&](long long, long long) { libre_visto = true; });
  const Log vacio;
  for (long long k : sucios) img.escribir_registro(inicio + (k - 1) * Log::kTamano, vacio);
  return usados;
}

void recontar_ext3(DiscoAbierto& disco, const Particion& part, const ArbolParticion& arbol) {
  Imagen& img = disco.imagen();
  Superbloque sb;
  Ext3Layout l = abrir_ext3(img, part.inicio, &sb);
  const auto n = static_cast<std::size_t>(l.n);
  std::vector<char> inodos(n + 1, 0), bloques(n + 1, 0);
  anotar(arbol.raiz, inodos, bloques, true);

  std::vector<unsigned char> mapas(2 * n);
  img.leer(l.bitmap_inodos(), mapas);
  std::vector<unsigned char> nuevos(2 * n);
  for (std::size_t k = 1; k <= n; ++k) {
    nuevos[k - 1] = inodos[k] != 0 ? 1 : 0;
    nuevos[n + k - 1] = bloques[k] != 0 ? 1 : 0;
  }
  // A block nothing reaches is written free; an inode keeps its record (its bitmap
  // byte alone tells it is free), as a release leaves it. Runs of free blocks are taken
  // whole; the blocks to free are written once the scan is over.
  const Bloque libre = bloque_libre();
  std::vector<long long> a_liberar;
  verificacion::recorrer_registros<Bloque>(
      img, l.bloque(1), l.n, libre,
      [&](long long k, std::span<const unsigned char> b) {
        if (bloques[static_cast<std::size_t>(k)] == 0 &&
            leer_numero_campo(b, Bloque::estado) != 0) {
          a_liberar.push_back(k);
        }
      },
      [](long long, long long) {});
  for (long long k : a_liberar) img.escribir_registro(l.bloque(k), libre);
  if (nuevos != mapas) img.escribir(l.bitmap_inodos(), nuevos);

  Superbloque nuevo = sb;
  nuevo.poner(Superbloque::inodos_libres, std::to_string(l.n - cuantos(inodos)));
  nuevo.poner(Superbloque::bloques_libres, std::to_string(l.n - cuantos(bloques)));
  nuevo.poner(Superbloque::siguiente_inodo_libre, std::to_string(menor_libre(inodos)));
  nuevo.poner(Superbloque::siguiente_bloque_libre, std::to_string(menor_libre(bloques)));
  nuevo.poner(Superbloque::logs_libres, std::to_string(l.n - contar_slots(img, l.log(1), l.n)));
  if (nuevo.bytes != sb.bytes) img.escribir_registro(l.inicio, nuevo);
}

// The records of a FAT region (n records from absolute `inicio`) that nothing reaches
// (`usados`, by number) and whose `estado` does not read "0" exactly (a torn one that
// only parses as 0 too), each with `libre` to write there. Runs of free records are
// taken whole.
template <class R>
std::vector<std::pair<long long, R>> fat_a_liberar(Imagen& img, long long inicio, long long n,
                                                   const std::vector<char>& usados,
                                                   const R& libre) {
  std::vector<std::pair<long long, R>> v;
  verificacion::recorrer_registros<R>(
      img, inicio, n, libre,
      [&](long long k, std::span<const unsigned char> r) {
        if (usados[static_cast<std::size_t>(k)] == 0 &&
            (!fat_interno::es_libre(r) || !texto_es(r, R::estado, "0"))) {
          v.push_back({k, libre});
        }
      },
      [](long long, long long) {});
  return v;
}

void recontar_fat(DiscoAbierto& disco, Lado lado, const ArbolParticion& arbol) {
  fat_interno::ParticionFat p = fat_interno::abrir_particion_fat(disco, lado);
  const auto n = static_cast<std::size_t>(p.l.n);
  std::vector<char> tablas(n + 1, 0), datos(n + 1, 0);
  anotar(arbol.raiz, tablas, datos, false);

  const auto tablas_libres =
      fat_a_liberar(p.img, p.l.tabla(1), p.l.n, tablas, fat_interno::tabla_libre());
  const auto datos_libres =
      fat_a_liberar(p.img, p.l.datos(1), p.l.n, datos, fat_interno::datos_libre());
  if (!tablas_libres.empty()) fat_interno::escribir_tablas(p, tablas_libres);
  if (!datos_libres.empty()) fat_interno::escribir_datos(p, datos_libres);

  const Boot antes = p.boot;
  const long long t = cuantos(tablas);
  const long long d = cuantos(datos);
  const long long u = contar_slots(p.img, p.l.log(1), p.l.n);
  p.boot.poner(Boot::tablas_usadas, std::to_string(t));
  p.boot.poner(Boot::tablas_libres, std::to_string(p.l.n - t));
  p.boot.poner(Boot::siguiente_tabla_libre, std::to_string(menor_libre(tablas)));
  p.boot.poner(Boot::bloques_usados, std::to_string(d));
  p.boot.poner(Boot::bloques_libres, std::to_string(p.l.n - d));
  p.boot.poner(Boot::siguiente_bloque_libre, std::to_string(menor_libre(datos)));
  p.boot.poner(Boot::logs_usados, std::to_string(u));
  p.boot.poner(Boot::logs_libres, std::to_string(p.l.n - u));
  p.boot.poner(Boot::siguiente_log_libre, std::to_string(u + 1));
  if (p.boot.bytes != antes.bytes) fat_interno::guardar_boot(p);
}

}  // namespace

void recontar(DiscoAbierto& disco, Lado lado, const ArbolParticion& arbol) {
  Particion part = disco.particion(lado);
  if (part.sistema == SistemaArchivos::kExt3) {
    recontar_ext3(disco, part, arbol);
  } else {
    recontar_fat(disco, lado, arbol);
  }
}

void recontar_bitacora(DiscoAbierto& disco, Lado lado) {
  Particion part = disco.particion(lado);
  Imagen& img = disco.imagen();
  if (part.sistema == SistemaArchivos::kExt3) {
    Superbloque sb;
    Ext3Layout l = abrir_ext3(img, part.inicio, &sb);
    Superbloque nuevo = sb;
    nuevo.poner(Superbloque::logs_libres, std::to_string(l.n - contar_slots(img, l.log(1), l.n)));
    if (nuevo.bytes != sb.bytes) img.escribir_registro(l.inicio, nuevo);
    return;
  }
  fat_interno::ParticionFat p = fat_interno::abrir_particion_fat(disco, lado);
  const Boot antes = p.boot;
  const long long u = contar_slots(p.img, p.l.log(1), p.l.n);
  p.boot.poner(Boot::logs_usados, std::to_string(u));
  p.boot.poner(Boot::logs_libres, std::to_string(p.l.n - u));
  p.boot.poner(Boot::siguiente_log_libre, std::to_string(u + 1));
  if (p.boot.bytes != antes.bytes) fat_interno::guardar_boot(p);
}

}  // namespace tovarn::reparacion
