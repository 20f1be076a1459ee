// Walking both file systems of an image's bytes by their on-disk layout alone.
#include "support/arbol_particiones.h"

#include <sstream>
#include <stdexcept>

#include "disco/mbr.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {

namespace {

// The partition's start comes from the MBR and n from the superblock found at that start, so both
// records must be readable before an inode or block can be located.
Ext3Layout layout_ext3(const Bytes& img) {
  long long inicio = ubicacion(img).inicio_ext3();
  return Ext3Layout::para(
      inicio, registro_en<Superbloque>(img, inicio).numero(Superbloque::cantidad_inodos));
}

// Unlike EXT3, n is not read from a record here: it is worked out from the system size the boot
// record holds.
FatLayout layout_fat(const Bytes& img) {
  long long inicio = ubicacion(img).inicio_fat();
  return FatLayout::para(inicio, FatLayout::n_para_tamano(
                                     registro_en<Boot>(img, inicio).numero(Boot::tamano_sistema)));
}

// A piece of a block or data record: its text up to NUL or byte 127.
std::string pieza(const std::string& texto) {
  // Without a byte 127 find gives npos, and substr then keeps the whole text.
  return texto.substr(0, texto.find('\x7f'));
}

// Joins the pieces of an inode's blocks and goes on to the inode that i_Iblock names. Inode 0
// means none, so k = 0 gives an empty string.
std::string contenido_ext3(const Bytes& img, const Ext3Layout& l, long long k) {
  std::string texto;
  for (long long vueltas = 0; k != 0; ++vueltas) {
    // A sound chain visits each of the n inodes at most once, so passing n turns means the chain
    // loops; without this the walk would never end.
    if (vueltas > l.n) throw std::runtime_error("cadena EXT3 en bucle");
    Inodo in = registro_en<Inodo>(img, l.inodo(k));
    bool cuatro = true;
    for (const Campo& c : Inodo::kBloques) {
      long long b = in.numero(c);
      if (b == 0) {
        cuatro = false;
        break;
      }
      texto += pieza(registro_en<Bloque>(img, l.bloque(b)).texto(Bloque::data));
    }
    // The continuation is followed only when every block entry of this inode is in use; a zero
    // entry ends the content whatever i_Iblock holds.
    k = cuatro ? in.numero(Inodo::i_Iblock) : 0;
  }
  return texto;
}

// A folder's content is itself text, one entry a line: a name, a space and an inode number. Each
// folder adds its own path ending in "/" and is then walked with that path as prefix.
void recorrer_ext3(const Bytes& img, const Ext3Layout& l, long long carpeta,
                   const std::string& prefijo, Arbol& arbol, int profundidad) {
  if (profundidad > 2000) throw std::runtime_error("arbol EXT3 en bucle");
  std::string texto = contenido_ext3(img, l, carpeta);
  std::size_t pos = 0;
  for (int linea = 1; pos < texto.size(); ++linea) {
    std::size_t fin = texto.find('\n', pos);
    std::string l1 = texto.substr(pos, fin - pos);
    // A last line without a newline is still read: substr takes the rest, and pos jumps to the end
    // to stop the loop.
    pos = fin == std::string::npos ? texto.size() : fin + 1;
    // Entries begin on the third line; the first two are not children, and reading them as such
    // would put false paths in the tree.
    if (linea <= 2) continue;
    // The first space splits the line, so "a 5" gives the name a and inode 5. A name holding a
    // space would be cut short here.
    std::size_t blanco = l1.find(' ');
    std::string nombre = l1.substr(0, blanco);
    long long k = std::stoll(l1.substr(blanco + 1));
    if (registro_en<Inodo>(img, l.inodo(k)).es(Inodo::i_tipo, "dir")) {
      arbol[prefijo + nombre + "/"] = kCarpeta;
      recorrer_ext3(img, l, k, prefijo + nombre + "/", arbol, profundidad + 1);
    } else {
      arbol[prefijo + nombre] = contenido_ext3(img, l, k);
    }
  }
}

// Follows siguiente from record to record until it reads 0. The turn count guards against a loop
// as in the EXT3 reader.
std::string contenido_fat(const Bytes& img, const FatLayout& l, long long k) {
  std::string texto;
  for (long long vueltas = 0; k != 0; ++vueltas) {
    if (vueltas > l.n) throw std::runtime_error("cadena FAT en bucle");
    Datos d = registro_en<Datos>(img, l.datos(k));
    texto += pieza(d.texto(Datos::data));
    k = d.numero(Datos::siguiente);
  }
  return texto;
}

// The FAT table is flat, so a child is recognised by its level and its parent's name: what lies in
// docs at the root has level 2 and parent docs. The level grows with each call and the records are
// finite, so the recursion ends.
void recorrer_fat(const Bytes& img, const FatLayout& l, const std::vector<Tabla>& usadas,
                  long long nivel, const std::string& padre, const std::string& prefijo,
                  Arbol& arbol) {
  for (const Tabla& t : usadas) {
    if (t.numero(Tabla::nivel) != nivel || !t.es(Tabla::padre, padre)) continue;
    std::string nombre = t.texto(Tabla::nombre);
    // A first block of -1 marks a folder, which has no data chain to read.
    if (t.numero(Tabla::primer_bloque) == -1) {
      arbol[prefijo + nombre + "/"] = kCarpeta;
      recorrer_fat(img, l, usadas, nivel + 1, nombre, prefijo + nombre + "/", arbol);
    } else {
      arbol[prefijo + nombre] = contenido_fat(img, l, t.numero(Tabla::primer_bloque));
    }
  }
}

// Serves both file systems, since it needs only n and log(k) from the layout. Slots count from 1
// to n, and a record with any non-zero estado is kept, a change still under way included.
template <class Layout>
std::vector<Log> bitacora(const Bytes& img, const Layout& l) {
  std::vector<Log> logs;
  for (long long k = 1; k <= l.n; ++k) {
    Log log = registro_en<Log>(img, l.log(k));
    if (log.numero(Log::estado) != 0) logs.push_back(log);
  }
  return logs;
}

}  // namespace

Ubicacion ubicacion(const Bytes& img) {
  Mbr mbr = registro_en<Mbr>(img, kOffsetMbr);
  // Anything other than "EXT3" here counts as FAT active, and the accessors then swap the two
  // starts.
  return {mbr.numero(Mbr::inicio_activa), mbr.numero(Mbr::inicio_raid),
          mbr.es(Mbr::sistema_archivos, "EXT3")};
}

Arbol arbol_ext3(const Bytes& img) {
  Ext3Layout l = layout_ext3(img);
  Arbol arbol;
  // Inode 1 is the root folder, and its empty prefix keeps paths free of a leading slash.
  recorrer_ext3(img, l, 1, "", arbol, 0);
  return arbol;
}

Arbol arbol_fat(const Bytes& img) {
  FatLayout l = layout_fat(img);
  std::vector<Tabla> usadas;
  for (long long k = 1; k <= l.n; ++k) {
    Tabla t = registro_en<Tabla>(img, l.tabla(k));
    // The used records are gathered once, so the walk does not read the whole table again for each
    // folder.
    if (t.numero(Tabla::estado) == 1) usadas.push_back(t);
  }
  Arbol arbol;
  // Entries of the root have level 1 and an empty parent name.
  recorrer_fat(img, l, usadas, 1, "", "", arbol);
  return arbol;
}

std::vector<Log> bitacora_ext3(const Bytes& img) {
  return bitacora(img, layout_ext3(img));
}

std::vector<Log> bitacora_fat(const Bytes& img) {
  return bitacora(img, layout_fat(img));
}

Superbloque superbloque(const Bytes& img) {
  return registro_en<Superbloque>(img, ubicacion(img).inicio_ext3());
}

Boot boot(const Bytes& img) {
  return registro_en<Boot>(img, ubicacion(img).inicio_fat());
}

Inodo inodo_ext3(const Bytes& img, long long k) {
  return registro_en<Inodo>(img, layout_ext3(img).inodo(k));
}

Tabla tabla_fat(const Bytes& img, long long k) {
  return registro_en<Tabla>(img, layout_fat(img).tabla(k));
}

std::vector<Registro> registros(const std::vector<Log>& logs) {
  std::vector<Registro> r;
  for (const Log& log : logs) {
    // The record's estado is not carried over, so an interrupted change compares equal to a
    // finished one.
    r.push_back({log.texto(Log::tipo_operacion), log.numero(Log::es_carpeta), log.texto(Log::path),
                 log.texto(Log::contenido)});
  }
  return r;
}

std::string mostrar(const Arbol& a) {
  std::ostringstream s;
  for (const auto& [ruta, contenido] : a) {
    s << "  " << ruta << " = "
      << (contenido.size() > 20 ? contenido.substr(0, 20) + "..." : contenido) << "\n";
  }
  return s.str();
}

}  // namespace tovarn::prueba
