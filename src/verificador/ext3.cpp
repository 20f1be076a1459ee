// The EXT3 checks of the superblock, the bitmaps, the inodes and the blocks.
#include "verificador/ext3.h"

#include <algorithm>
#include <utility>

#include "registros/texto.h"
#include "verificador/bitacoras.h"
#include "verificador/ext3_vista.h"
#include "verificador/lectura.h"

namespace tovarn::verificacion {

namespace {

// Checks one EXT3 partition by loading it into an `Ext3Vista` and then comparing its parts with
// each other. `verificar_ext3` derives the layout from the partition's place and size, and stops
// early only when there is no room for an inode or the superblock contradicts that layout. The
// bitmaps are read first because they say which inodes to look at; the inodes then yield the table
// of block owners, which decides whose block contents are kept. Continuations, blocks and free
// counters are compared afterwards, and the filled view goes to the tree walk. Findings go to the
// `Informe`, so a tree can be returned for a partition that has problems.
constexpr const char* kSuperbloque = "EXT3: superbloque";
// Characters of content in one block; with four blocks to an inode, an inode holds up to 256
// before it needs a continuation.
constexpr long long kPieza = 64;
constexpr long long kPiezasPorInodo = 4;

// Empty and unknown types are kept apart in the view, though `revisar_inodo` reports either one
// for an inode in use.
TipoInodo tipo_de(std::string_view t) {
  if (t.empty()) return TipoInodo::kVacio;
  if (t == "dir") return TipoInodo::kCarpeta;
  if (t == "file") return TipoInodo::kArchivo;
  return TipoInodo::kOtro;
}

// The superblock's fields against n. False when its counts or region starts are not the
// ones n gives: the records are then not where it says, and nothing more is read.
bool comprobar_superbloque(const Superbloque& sb, const Ext3Layout& l, Informe& inf) {
  auto campo = [&](const Campo& c, long long esperado) {
    return comprobar_campo(inf, kSuperbloque, sb.bytes, c, esperado);
  };
  // Every field is checked, so that each wrong one has its line.
  bool describe = true;
  // These six fields decide the result, since they fix where the records lie. The ones checked
  // after the loop are reported when wrong but do not stop the reading.
  for (auto [c, esperado] :
       {std::pair{Superbloque::cantidad_inodos, l.n}, std::pair{Superbloque::cantidad_bloques, l.n},
        std::pair{Superbloque::cantidad_logs, l.n},
        std::pair{Superbloque::inicio_bitacora, l.rel_bitacora()},
        std::pair{Superbloque::inicio_inodos, l.rel_inodos()},
        std::pair{Superbloque::inicio_bloques, l.rel_bloques()}}) {
    if (!campo(c, esperado)) describe = false;
  }
  campo(Superbloque::tamano_bloque, Bloque::kTamano);
  comprobar_campo(inf, kSuperbloque, sb.bytes, Superbloque::firma_disco, "51493");
  campo(Superbloque::siguiente_log_libre, 0);
  return describe;
}

// Reads both bitmaps; every byte must be a raw 0 or 1.
void leer_mapas(Imagen& img, Ext3Vista& v, Informe& inf) {
  const auto n = static_cast<std::size_t>(v.l.n);
  v.mapa_inodos.resize(n);
  v.mapa_bloques.resize(n);
  img.leer(v.l.bitmap_inodos(), v.mapa_inodos);
  img.leer(v.l.bitmap_bloques(), v.mapa_bloques);
  const char* nombres[2] = {"inodos", "bloques"};
  const std::vector<unsigned char>* mapas[2] = {&v.mapa_inodos, &v.mapa_bloques};
  for (int m = 0; m < 2; ++m) {
    for (std::size_t i = 0; i < n; ++i) {
      // The bytes are raw values, not text: a digit '1' is 49 and is reported. `revisar_bloques`
      // and `revisar_libres` then take any nonzero byte as in use.
      if ((*mapas[m])[i] > 1) {
        inf.problema(formato("EXT3: el byte del %s %zu en el mapa de %s vale %d (solo 0 o 1)",
                             m == 0 ? "inodo" : "bloque", i + 1, nombres[m], (*mapas[m])[i]));
      }
    }
  }
}

// Reads every block's `estado` (1 for "1", 0 for "0", 2 for anything else) and keeps
// the pieces of the blocks that in-use inodes own.
std::vector<unsigned char> leer_bloques(Imagen& img, Ext3Vista& v,
                                        const std::vector<std::int32_t>& dueno) {
  v.piezas = Piezas(v.l.n);
  std::vector<unsigned char> estado(static_cast<std::size_t>(v.l.n), 0);
  auto bloque = [&](long long k, std::span<const unsigned char> r) {
    // `estado` is indexed from 0, by k - 1, while `dueno` is indexed by the block number itself.
    // The state is stored before the owner test because `revisar_bloques` needs it for blocks
    // without an owner too.
    estado[static_cast<std::size_t>(k - 1)] = texto_es(r, Bloque::estado, "1")   ? 1
                                              : texto_es(r, Bloque::estado, "0") ? 0
                                                                                 : 2;
    if (dueno[static_cast<std::size_t>(k)] == 0) return;
    std::string_view pieza = vista_campo(r, Bloque::data);
    v.piezas.guardar(k, pieza.substr(0, static_cast<std::size_t>(getsize(pieza))));
  };
  // A free block as the formatter writes it reads as state 0, which `estado` holds
  // already; only one that an inode names is looked at.
  Bloque libre;
  libre.poner(Bloque::estado, "0");
  recorrer_registros<Bloque>(img, v.l.bloque(1), v.l.n, libre, bloque,
                             [&](long long desde, long long hasta) {
                               for (long long k = desde; k <= hasta; ++k) {
                                 // A block that an inode names is passed on with the bytes of a
                                 // free one, so it keeps state 0 and `revisar_bloques` can report
                                 // it against its owner.
                                 if (dueno[static_cast<std::size_t>(k)] != 0)
                                   bloque(k, libre.bytes);
                               }
                             });
  return estado;
}

// The layout a content of `tam` characters has in its first inode: the direct blocks
// it owns (at least one), its `i_asig_bloques`, and whether it continues.
struct Forma {
  // At least 1, even for an empty content, whose `asig` is 0.
  long long bloques;
  long long asig;
  bool continua;
};

Forma forma_para(long long tam) {
  // Rounds up to whole blocks. A size of 0 gives {1, 0, false}, 100 gives {2, 2, false}, 256 gives
  // {4, 4, false} and 257 gives {4, 5, true}.
  long long piezas = (tam + kPieza - 1) / kPieza;
  if (tam > kPieza * kPiezasPorInodo) return {kPiezasPorInodo, kPiezasPorInodo + 1, true};
  return {std::max(1LL, piezas), piezas, false};
}

// One in-use inode's own fields: its number, its type, its block pointers against its
// size. Pointers outside their region are reported and dropped from the view.
InodoVista revisar_inodo(long long k, std::span<const unsigned char> r, const Ext3Layout& l,
                         Informe& inf) {
  InodoVista in;
  in.tipo = tipo_de(vista_campo(r, Inodo::i_tipo));
  in.tam = leer_numero_campo(r, Inodo::i_tam_archivo);
  comprobar_campo(
      inf, [k] { return formato("EXT3: el inodo %lld", k); }, r, Inodo::id, k);
  if (in.tipo == TipoInodo::kVacio || in.tipo == TipoInodo::kOtro) {
    inf.problema(formato("EXT3: el inodo %lld esta en uso y su i_tipo es '%s'", k,
                         mostrar(leer_texto(r, Inodo::i_tipo)).c_str()));
  }
  // Counts only the pointers before the first 0. With 7, 0, 9, 0 the count is 1 and the 9 is
  // reported as coming after a gap, but it stays in the view and so still claims its block.
  long long directos = 0;
  bool hueco = false;
  for (std::size_t j = 0; j < Inodo::kBloques.size(); ++j) {
    long long b = leer_numero_campo(r, Inodo::kBloques[j]);
    // A 0 means no block in the later pointers, but the first must name one, because even an empty
    // content owns a block.
    if ((b != 0 || j == 0) && !l.bloque_valido(b)) {
      inf.problema(formato("EXT3: el inodo %lld tiene %s %lld, fuera de 1..%lld", k,
                           std::string(Inodo::kBloques[j].nombre).c_str(), b, l.n));
      // A dropped pointer counts as a gap from here on, so valid pointers that follow it are
      // reported as well.
      b = 0;
    }
    in.bloques[j] = static_cast<std::int32_t>(b);
    if (b == 0) hueco = true;
    if (b != 0 && hueco) {
      inf.problema(formato("EXT3: el inodo %lld tiene un bloque despues de un i_block en 0", k));
    }
    if (b != 0 && !hueco) ++directos;
  }
  long long iblock = leer_numero_campo(r, Inodo::i_Iblock);
  if (iblock != 0 && !l.inodo_valido(iblock)) {
    inf.problema(
        formato("EXT3: el inodo %lld tiene i_Iblock %lld, fuera de 1..%lld", k, iblock, l.n));
    iblock = 0;
  }
  in.iblock = static_cast<std::int32_t>(iblock);
  // A negative size has no expected shape, so the size comparisons are skipped; the pointers
  // already gathered are still returned.
  if (in.tam < 0) {
    inf.problema(formato("EXT3: el inodo %lld tiene i_tam_archivo %lld", k, in.tam));
    return in;
  }
  Forma f = forma_para(in.tam);
  comprobar_campo(
      inf, [&] { return formato("EXT3: el inodo %lld (i_tam_archivo %lld)", k, in.tam); }, r,
      Inodo::i_asig_bloques, f.asig);
  // A first pointer of 0 has already been reported as out of range, so the count is not reported
  // on top of it.
  if (directos != f.bloques && in.bloques[0] != 0) {
    inf.problema(formato("EXT3: el inodo %lld tiene %lld bloques y su i_tam_archivo %lld pide %lld",
                         k, directos, in.tam, f.bloques));
  }
  // Reads the field again instead of using `iblock`, which is 0 by now if it was out of range. An
  // inode of 300 characters with such a pointer gets the range message only, not a second one
  // about a lacking continuation.
  if (f.continua != (leer_numero_campo(r, Inodo::i_Iblock) != 0)) {
    inf.problema(formato("EXT3: el inodo %lld tiene i_Iblock %lld y su i_tam_archivo %lld %s", k,
                         leer_numero_campo(r, Inodo::i_Iblock), in.tam,
                         f.continua ? "pide una continuacion" : "no la pide"));
  }
  return in;
}

// Every in-use inode's fields, and each block's single owner.
std::vector<std::int32_t> leer_inodos(Imagen& img, Ext3Vista& v, Informe& inf) {
  // Indexed by block number, with place 0 unused; a value of 0 means that no inode in use names
  // the block.
  std::vector<std::int32_t> dueno(static_cast<std::size_t>(v.l.n) + 1, 0);
  v.inodos.assign(static_cast<std::size_t>(v.l.n), InodoVista{});
  recorrer_registros<Inodo>(
      img, v.l.inodo(1), v.l.n, [&](long long k, std::span<const unsigned char> r) {
        // Free inodes are not examined and keep the default `InodoVista` in the view.
        if (!v.en_uso(k)) return;
        InodoVista in = revisar_inodo(k, r, v.l, inf);
        for (long long b : in.bloques) {
          if (b == 0) continue;
          std::int32_t& d = dueno[static_cast<std::size_t>(b)];
          // The first inode to name a block stays its owner. Later claims are reported without
          // changing the table, so with a third claimant the message still names the first.
          if (d == k) {
            inf.problema(formato("EXT3: el inodo %lld nombra mas de una vez el bloque %lld", k, b));
          } else if (d != 0) {
            inf.problema(formato("EXT3: el bloque %lld pertenece a los inodos %lld y %lld", b,
                                 static_cast<long long>(d), k));
          } else {
            d = static_cast<std::int32_t>(k);
          }
        }
        v.inodos[static_cast<std::size_t>(k - 1)] = in;
      });
  return dueno;
}

// Each continuation: in use, of its first inode's type and size, named by one inode.
void revisar_continuaciones(Ext3Vista& v, Informe& inf) {
  // Indexed by inode number; 0 means that the inode continues no other. The loops here go upwards,
  // so the lowest numbered claimant is the one recorded.
  v.predecesor.assign(static_cast<std::size_t>(v.l.n) + 1, 0);
  for (long long k = 1; k <= v.l.n; ++k) {
    if (!v.en_uso(k) || v.inodo(k).iblock == 0) continue;
    long long c = v.inodo(k).iblock;
    if (c == k) {
      inf.problema(formato("EXT3: el inodo %lld es su propia continuacion", k));
      continue;
    }
    if (!v.en_uso(c)) {
      inf.problema(formato("EXT3: el inodo %lld continua en el inodo %lld, que esta libre", k, c));
      continue;
    }
    std::int32_t& p = v.predecesor[static_cast<std::size_t>(c)];
    if (p != 0) {
      inf.problema(formato("EXT3: el inodo %lld es continuacion de los inodos %lld y %lld", c,
                           static_cast<long long>(p), k));
      continue;
    }
    // The link is recorded before the type and size are compared, so a mismatch is reported but
    // does not undo it.
    p = static_cast<std::int32_t>(k);
    if (v.inodo(c).tipo != v.inodo(k).tipo) {
      inf.problema(formato("EXT3: el inodo %lld continua en el inodo %lld, de otro i_tipo", k, c));
    }
    // Each inode stores the size of what is left from it onwards: a content of 300 characters has
    // 300 in its first inode and 300 - 256 = 44 in the continuation.
    if (v.inodo(c).tam != v.inodo(k).tam - kPieza * kPiezasPorInodo) {
      inf.problema(
          formato("EXT3: el inodo %lld (i_tam_archivo %lld) continua en el inodo %lld, "
                  "con i_tam_archivo %lld",
                  k, v.inodo(k).tam, c, v.inodo(c).tam));
    }
  }
}

// Each block against its owner, the block bitmap and its `estado`.
void revisar_bloques(const Ext3Vista& v, const std::vector<std::int32_t>& dueno,
                     const std::vector<unsigned char>& estado, Informe& inf) {
  for (long long b = 1; b <= v.l.n; ++b) {
    auto i = static_cast<std::size_t>(b - 1);
    long long d = dueno[static_cast<std::size_t>(b)];
    bool marcado = v.mapa_bloques[i] != 0;
    // The cases form one chain, so a block gets at most one message. An owned block that the
    // bitmap has as free is reported for that alone, whatever its state; a state of 2, neither "0"
    // nor "1", fails for owned and free blocks alike.
    if (d != 0 && !marcado) {
      inf.problema(
          formato("EXT3: el bloque %lld es del inodo %lld y esta libre en el mapa de "
                  "bloques",
                  b, d));
    } else if (d != 0 && estado[i] != 1) {
      inf.problema(formato("EXT3: el bloque %lld es del inodo %lld y su estado no es 1", b, d));
    } else if (d == 0 && marcado) {
      inf.problema(
          formato("EXT3: el bloque %lld esta en uso en el mapa de bloques y ningun "
                  "inodo lo usa",
                  b));
    } else if (d == 0 && estado[i] != 0) {
      inf.problema(formato("EXT3: el bloque %lld esta libre y su estado no es 0", b));
    }
  }
}

// A free counter and a next-free field against a bitmap.
void revisar_libres(const Superbloque& sb, const std::vector<unsigned char>& mapa,
                    const Campo& libres, const Campo& siguiente, Informe& inf) {
  long long cuenta = std::count(mapa.begin(), mapa.end(), 0);
  auto primero = std::find(mapa.begin(), mapa.end(), 0);
  // Positions count from 1, and 0 stands for a full map. The map 1, 1, 0, 1, 0 gives a count of 2
  // and a next free of 3.
  long long menor = primero == mapa.end() ? 0 : (primero - mapa.begin()) + 1;
  comprobar_campo(inf, kSuperbloque, sb.bytes, libres, cuenta);
  comprobar_campo(inf, kSuperbloque, sb.bytes, siguiente, menor);
}

}  // namespace

std::optional<Arbol> verificar_ext3(Imagen& img, long long inicio, long long tamano, Informe& inf) {
  Ext3Vista v;
  // The layout comes from the partition's place and size, not from the superblock, which can
  // therefore be checked against it.
  v.l = Ext3Layout::para(inicio, Ext3Layout::n_para_tamano(tamano));
  if (v.l.n < 1) {
    inf.problema("EXT3: la particion no tiene lugar para ningun inodo");
    return std::nullopt;
  }
  auto sb = img.leer_registro<Superbloque>(inicio);
  if (!comprobar_superbloque(sb, v.l, inf)) {
    inf.problema("EXT3: el superbloque no describe la particion; no se revisa el resto");
    return std::nullopt;
  }
  leer_mapas(img, v, inf);
  // The order matters: `leer_inodos` asks the bitmap which inodes are in use, and `leer_bloques`
  // needs the owners it returns.
  std::vector<std::int32_t> dueno = leer_inodos(img, v, inf);
  std::vector<unsigned char> estado = leer_bloques(img, v, dueno);
  revisar_continuaciones(v, inf);
  revisar_bloques(v, dueno, estado, inf);
  revisar_libres(sb, v.mapa_inodos, Superbloque::inodos_libres, Superbloque::siguiente_inodo_libre,
                 inf);
  revisar_libres(sb, v.mapa_bloques, Superbloque::bloques_libres,
                 Superbloque::siguiente_bloque_libre, inf);
  // Runs once `v` is complete, with the block pieces and the predecessors filled in.
  Arbol arbol = recorrer_arbol_ext3(v, inf);
  verificar_bitacora_ext3(img, v.l, sb, inf);
  return arbol;
}

}  // namespace tovarn::verificacion
