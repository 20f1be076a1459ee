// The room a change needs, measured before anything is written.
#include "ext3/escritura.h"

#include <unordered_set>

#include "ext3/cadena.h"
#include "ext3/lineas.h"
#include "ext3/mapa.h"
#include "ext3/pasos.h"
#include "ext3/piezas.h"
#include "ext3/renombre.h"

namespace tovarn {

namespace {

// Measures whether a change fits before it is made, in inodes and blocks. Creating an entry adds
// the room of the new content to the growth of its folder; an edit sets the new content against
// the storage the old one gives back; a rename counts the folder's growth alone. Each total is
// then compared with the free map, and nothing is written.
Ext3Espacio& operator+=(Ext3Espacio& a, const Ext3Espacio& b) {
  a.inodos += b.inodos;
  a.bloques += b.bloques;
  return a;
}

// What rewriting the content of `inodo` to `longitud` characters takes beyond the
// blocks and continuation inodes it already holds.
Ext3Espacio crecimiento(ParticionExt3& p, long long inodo, long long longitud) {
  Ext3Espacio falta;
  std::unordered_set<long long> vistos{inodo};
  long long k = inodo;
  for (;;) {
    Inodo ino = p.inodo(k);
    long long piezas =
        (std::min(longitud, kCaracteresPorInodo) + kCaracteresPorBloque - 1) / kCaracteresPorBloque;
    // Starts at the second block because an inode's first is always there.
    for (int b = 1; b < piezas; ++b) {
      if (bloque_directo(ino, b) == 0) ++falta.bloques;
    }
    // Storage left over by a shorter content is not subtracted, so shrinking counts as zero.
    if (longitud <= kCaracteresPorInodo) return falta;
    longitud -= kCaracteresPorInodo;
    long long siguiente = ino.numero(Inodo::i_Iblock);
    if (siguiente == 0) {
      falta += EXT3espacio_contenido(longitud);
      return falta;
    }
    p.layout().comprobar_inodo(siguiente);
    // The set starts with the first inode, so a chain that leads back to it is caught too.
    if (!vistos.insert(siguiente).second) {
      throw DiscoDanado("cadena de continuacion en bucle en el inodo " + std::to_string(siguiente));
    }
    k = siguiente;
  }
}

bool cabe(const MapaLibre& mapa, const Ext3Espacio& falta) {
  return mapa.quedan_inodos(falta.inodos) && mapa.quedan_bloques(falta.bloques);
}

long long cifras(long long v) {
  return static_cast<long long>(std::to_string(v).size());
}

}  // namespace

Ext3Espacio EXT3espacio_contenido(long long longitud) {
  // An empty content still occupies one inode and its first block.
  if (longitud <= 0) return {1, 1};
  // Both divisions round up, so a content that exactly fills an inode does not ask for a second
  // one.
  return {1 + (longitud - 1) / kCaracteresPorInodo,
          (longitud + kCaracteresPorBloque - 1) / kCaracteresPorBloque};
}

bool PasosEnCarpeta::hay_espacio(std::string_view nombre, bool es_carpeta, long long longitud) {
  ParticionExt3& p = particion_;
  MapaLibre mapa(p);
  long long nuevo = mapa.siguiente_inodo();
  // Any new entry needs at least one free inode and one free block, and 0 means there is none.
  if (nuevo == 0 || mapa.siguiente_bloque() == 0) return false;
  // A new folder holds ". n\n.. parent\n".
  Ext3Espacio falta =
      EXT3espacio_contenido(es_carpeta ? 7 + cifras(nuevo) + cifras(carpeta_) : longitud);
  long long actual = static_cast<long long>(contenido().size());
  // The 2 covers the blank and the line end: "abc" with inode 12 takes 3 + 2 + 2 = 7 characters.
  long long linea = static_cast<long long>(nombre.size()) + 2 + cifras(nuevo);
  falta += crecimiento(p, carpeta_, actual + linea);
  return cabe(mapa, falta);
}

bool hay_espacio_editar_en(ParticionExt3& p, long long inodo, long long longitud) {
  Inodo ino = p.inodo(inodo);
  if (!ino.es(Inodo::i_tipo, "file")) return true;  // an edit leaves it alone
  MapaLibre mapa(p);
  CadenaExt3 viejo = recorrer_cadena(p, ino, Lectura::kNumeros);
  Ext3Espacio falta = EXT3espacio_contenido(longitud);
  // The old storage counts as available, so the need can go negative: from 2 inodes to 1 gives -1.
  falta.inodos -= 1 + static_cast<long long>(viejo.continuaciones.size());
  falta.bloques -= static_cast<long long>(viejo.bloques.size());
  return cabe(mapa, falta);
}

bool PasosEnCarpeta::hay_espacio_renombrar(std::string_view viejo, std::string_view nuevo) {
  ParticionExt3& p = particion_;
  std::vector<bool> archivos;
  std::string renombrado = renombrar_lineas(p, contenido(), viejo, nuevo, archivos);
  MapaLibre mapa(p);
  return cabe(mapa, crecimiento(p, carpeta_, static_cast<long long>(renombrado.size())));
}

}  // namespace tovarn
