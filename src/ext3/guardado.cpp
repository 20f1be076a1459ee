// Storing, rewriting and replacing contents inside one change.
#include "ext3/guardado.h"

#include "ext3/cadena.h"
#include "ext3/piezas.h"

namespace tovarn {

namespace {

// Fills the inode fields that describe the pieces of `t` and writes piece 1 to block
// `primero`; pieces 2 to 4 take the lowest free blocks.
void llenar_piezas(Cambio& c, Inodo& ino, const Trozos& t, long long primero) {
  ino.poner(Inodo::i_date_mod, c.fecha());
  ino.poner(Inodo::i_tam_archivo, t.longitud);
  ino.poner(Inodo::i_asig_bloques, t.n);
  ino.poner(Inodo::i_block1, primero);
  c.poner_bloque(primero, bloque_con(t.piezas[0]));
  // Slots past the last piece are set to 0, which also clears old numbers when a record is reused.
  // `primero` must already be taken in the map, or the search for a free block could hand it out
  // again.
  for (int p = 1; p < kBloquesPorInodo; ++p) {
    long long b = 0;
    if (p < t.n) {
      b = c.mapa().tomar_bloque_libre();
      c.poner_bloque(b, bloque_con(t.piezas[static_cast<std::size_t>(p)]));
    }
    ino.poner(Inodo::kBloques[static_cast<std::size_t>(p)], b);
  }
  // The link starts at 0; when t.n is 5, meaning four full slots and text left in t.resto, the
  // caller sets it afterwards.
  ino.poner(Inodo::i_Iblock, "0");
}

// A block or continuation the content keeps must be in use and not yet written by this
// change: otherwise it belongs to another content, or to none.
void comprobar_propio(Cambio& c, long long b) {
  // The second test catches a block named twice by one content: the first use writes it into the
  // change, so the second one throws.
  if (!c.mapa().bloque_usado(b) || c.tiene_bloque(b)) {
    throw DiscoDanado("bloque ajeno en el contenido: " + std::to_string(b));
  }
}

void comprobar_continuacion(Cambio& c, long long k) {
  if (!c.mapa().inodo_usado(k) || c.tiene_inodo(k)) {
    throw DiscoDanado("inodo de continuacion ajeno: " + std::to_string(k));
  }
}

// Stores `texto` as a new chain from inode k and block b (both already taken).
long long almacenar_desde(Cambio& c, std::string_view texto, std::string_view tipo, long long k,
                          long long b) {
  long long primero = k;
  // Each turn fills one inode and goes on with the rest of the text. The next inode is taken
  // before the current one is stored, since its number has to go into the link.
  for (;;) {
    Trozos t = cortar(texto);
    Inodo ino;
    ino.poner(Inodo::id, k);
    ino.poner(Inodo::i_tipo, tipo);
    ino.poner(Inodo::i_time_last_access, kFechaNula);
    ino.poner(Inodo::i_ctime, c.fecha());
    llenar_piezas(c, ino, t, b);
    if (t.n < 5) {
      c.poner_inodo(k, ino);
      return primero;
    }
    long long siguiente = c.mapa().tomar_inodo_libre();
    ino.poner(Inodo::i_Iblock, siguiente);
    c.poner_inodo(k, ino);
    k = siguiente;
    b = c.mapa().tomar_bloque_libre();
    texto = t.resto;
  }
}

// A continuation stored anew: the lowest free inode and block.
long long almacenar_continuacion(Cambio& c, std::string_view texto, std::string_view tipo) {
  long long k = c.mapa().tomar_inodo_libre();
  long long b = c.mapa().tomar_bloque_libre();
  return almacenar_desde(c, texto, tipo, k, b);
}

}  // namespace

// Both next-free fields are read and tested before either number is taken, so running out of one
// does not leave the other marked in the map.
long long almacenar(Cambio& c, std::string_view contenido, std::string_view tipo) {
  long long k = c.mapa().siguiente_inodo();
  long long b = c.mapa().siguiente_bloque();
  if (k == 0) throw DiscoDanado("no quedan inodos libres");
  if (b == 0) throw DiscoDanado("no quedan bloques libres");
  c.mapa().tomar_inodo(k);
  c.mapa().tomar_bloque(b);
  return almacenar_desde(c, contenido, tipo, k, b);
}

void reescribir(Cambio& c, std::string_view contenido, std::string_view tipo, long long inodo) {
  ParticionExt3& part = c.particion();
  // Holds the inodes that keep the content, beginning with the first, so that a link back to one
  // of them is noticed.
  std::unordered_set<long long> vistos{inodo};
  std::string_view texto = contenido;
  long long k = inodo;
  for (;;) {
    Inodo ino = part.inodo(k);
    Trozos t = cortar(texto);
    ino.poner(Inodo::i_date_mod, c.fecha());
    ino.poner(Inodo::i_tam_archivo, t.longitud);
    ino.poner(Inodo::i_asig_bloques, t.n);
    long long b1 = bloque_directo(ino, 0);
    comprobar_propio(c, b1);
    c.poner_bloque(b1, bloque_con(t.piezas[0]));
    // With blocks in slots 0 to 2 and a new text of two pieces, slot 1 is overwritten, slot 2 is
    // released and set to 0, and slot 3 stays 0. Releases happen only in the last inode kept,
    // after its own blocks are taken, so a block released here is not taken again by the same
    // rewrite.
    for (int p = 1; p < kBloquesPorInodo; ++p) {
      const Campo& campo = Inodo::kBloques[static_cast<std::size_t>(p)];
      long long b = ino.numero(campo);
      if (p < t.n) {
        if (b == 0) {
          b = c.mapa().tomar_bloque_libre();
          ino.poner(campo, b);
        } else {
          comprobar_propio(c, b);
        }
        c.poner_bloque(b, bloque_con(t.piezas[static_cast<std::size_t>(p)]));
      } else if (b != 0) {
        comprobar_propio(c, b);
        c.mapa().liberar_bloque(b);
        c.poner_bloque(b, bloque_libre());
        ino.poner(campo, "0");
      }
    }
    long long siguiente = ino.numero(Inodo::i_Iblock);
    // Three endings follow: a full inode with a link goes on into the old chain, a full one
    // without a link gets a new chain, and one that is not full drops whatever chain it had.
    if (t.n == 5 && siguiente != 0) {
      comprobar_continuacion(c, siguiente);
      // The current inode is stored only below, so a link to itself passes the check above and is
      // caught here.
      if (!vistos.insert(siguiente).second) {
        throw DiscoDanado("cadena de continuacion en bucle en el inodo " +
                          std::to_string(siguiente));
      }
      c.poner_inodo(k, ino);
      k = siguiente;
      texto = t.resto;
      continue;
    }
    if (t.n == 5) {
      ino.poner(Inodo::i_Iblock, almacenar_continuacion(c, t.resto, tipo));
    } else if (siguiente != 0) {
      liberar_continuaciones(c, siguiente, vistos);
      ino.poner(Inodo::i_Iblock, "0");
    }
    c.poner_inodo(k, ino);
    return;
  }
}

void reemplazar_archivo(Cambio& c, std::string_view contenido, long long inodo) {
  ParticionExt3& part = c.particion();
  Inodo ino = part.inodo(inodo);
  if (!ino.es(Inodo::i_tipo, "file")) return;
  // The old chain is read before anything is released, since its numbers say what to release.
  CadenaExt3 viejo = recorrer_cadena(part, ino, Lectura::kNumeros);
  c.liberar(viejo.bloques, viejo.continuaciones);
  // The call above covers blocks and continuations but not the file's own inode, which is released
  // here and taken back below.
  c.mapa().liberar_inodo(inodo);

  long long b1 = bloque_directo(ino, 0);
  // The inode and first block are taken back before any piece is placed, or the lowest-free search
  // could give them to a later piece. The other old blocks stay available: a file on blocks 5 and
  // 8 that grows to three pieces, with 6 the lowest free, ends on 5, 6 and 8.
  c.mapa().tomar_inodo(inodo);
  c.mapa().tomar_bloque(b1);
  Trozos t = cortar(contenido);
  ino.poner(Inodo::i_tipo, "file");
  llenar_piezas(c, ino, t, b1);
  if (t.n == 5) ino.poner(Inodo::i_Iblock, almacenar_continuacion(c, t.resto, "file"));
  c.poner_inodo(inodo, ino);
}

void liberar_continuaciones(Cambio& c, long long primera,
                            const std::unordered_set<long long>& conservados) {
  ParticionExt3& part = c.particion();
  CadenaExt3 cadena = recorrer_cadena(part, part.inodo(primera), Lectura::kNumeros);
  // The walk reports only the continuations after the inode it starts from, so `primera` is added
  // by hand. All of them are checked before anything is released.
  cadena.continuaciones.insert(cadena.continuaciones.begin(), primera);
  for (long long k : cadena.continuaciones) {
    if (conservados.count(k) != 0) {
      throw DiscoDanado("cadena de continuacion en bucle en el inodo " + std::to_string(k));
    }
  }
  c.liberar(cadena.bloques, cadena.continuaciones);
}

}  // namespace tovarn
