// Reading an EXT3 partition's tree tolerantly, inode by inode.
#include "reparacion/arbol_ext3.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ext3/cadena.h"
#include "ext3/lineas.h"
#include "ext3/particion.h"
#include "ext3/piezas.h"
#include "imagen/errores.h"
#include "registros/ext3.h"
#include "verificador/arbol.h"

namespace tovarn::reparacion {

namespace {

// Whether the bytes are whole UTF-8 characters (a name cut inside one is not).
bool utf8_entero(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (n == 0 || (n > 1 && b < 0xC2 && n == 2) || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

class LectorExt3 {
 public:
  LectorExt3(ParticionExt3& p, ArbolParticion& arbol) : p_(p), arbol_(arbol) {}

  // Reads inode k as the entry `nodo` (its name set), at path `ruta`.
  void leer(Nodo& nodo, long long k, const std::string& ruta, int profundidad) {
    nodo.numero = k;
    try {
      leer_sin_tolerar(nodo, k, ruta, profundidad);
    } catch (const DiscoDanado& e) {
      ilegible(nodo, ruta, e.what());
    }
  }

 private:
  void ilegible(Nodo& nodo, const std::string& ruta, const std::string& motivo) {
    nodo.legible = false;
    nodo.problema = motivo;
    nodo.hijos.clear();
    nodo.contenido.clear();
    nodo.inodos.clear();
    nodo.bloques.clear();
    arbol_.problemas.push_back("EXT3: " + (ruta.empty() ? std::string("/") : ruta) + ": " + motivo);
  }

  void leer_sin_tolerar(Nodo& nodo, long long k, const std::string& ruta, int profundidad) {
    p_.layout().comprobar_inodo(k);
    if (!vistos_.insert(k).second) throw DiscoDanado("inodo alcanzado dos veces");
    Inodo ino = p_.inodo(k);
    std::string tipo = ino.texto(Inodo::i_tipo);
    if (tipo != "dir" && tipo != "file") throw DiscoDanado("inodo sin tipo");
    nodo.carpeta = tipo == "dir";
    CadenaExt3 cadena = recorrer_cadena(p_, ino);
    for (long long c : cadena.continuaciones) {
      if (!vistos_.insert(c).second) throw DiscoDanado("continuacion alcanzada dos veces");
    }
    nodo.inodos = cadena.continuaciones;
    nodo.bloques = cadena.bloques;
    std::string texto = std::move(cadena.texto);
    try {
      comprobar_cadena(ino, nodo.inodos, nodo.bloques, texto);
    } catch (const DiscoDanado& e) {
      // A folder whose storage was being rewritten: its lines are taken as far as they
      // are whole (up to the length its inode names, when that ends a line; else up to
      // the last line end), and it keeps only its first block, which a folder never
      // changes, until it is written anew (rehacer_carpeta).
      if (!nodo.carpeta) throw;
      const auto tam = static_cast<std::size_t>(std::max(0LL, ino.numero(Inodo::i_tam_archivo)));
      if (tam < texto.size() && tam > 0 && texto[tam - 1] == '\n') {
        texto.resize(tam);
      } else {
        std::size_t fin = texto.rfind('\n');
        texto.resize(fin == std::string::npos ? 0 : fin + 1);
      }
      nodo.danado = true;
      nodo.problema = e.what();
      arbol_.problemas.push_back("EXT3: " + (ruta.empty() ? std::string("/") : ruta) +
                                 ": carpeta a reescribir: " + e.what());
      nodo.inodos.clear();
      nodo.bloques = {bloque_directo(ino, 0)};
      nodo.contenido = texto;
    }
    if (!nodo.carpeta) {
      nodo.contenido = std::move(texto);
      return;
    }
    if (profundidad > 1000) throw DiscoDanado("carpetas demasiado profundas");
    if (!texto.empty() && texto.back() != '\n') {
      std::size_t fin = texto.rfind('\n');
      texto.resize(fin == std::string::npos ? 0 : fin + 1);
      if (!nodo.danado) {
        a_reescribir(nodo, ino, ruta, "ultima linea sin terminar");
        nodo.contenido = texto;
      }
    }
    if (nodo.danado) texto = nodo.contenido;
    std::vector<LineaCarpeta> lineas = partir_lineas(texto);
    if (lineas.size() < 2 || lineas[0].nombre != "." || lineas[1].nombre != "..") {
      throw DiscoDanado("carpeta sin sus lineas '.' y '..'");
    }
    std::set<std::string, std::less<>> nombres;
    std::set<long long> numeros;
    std::vector<LineaCarpeta> buenas(lineas.begin(), lineas.begin() + 2);
    for (std::size_t i = 2; i < lineas.size(); ++i) {
      const LineaCarpeta& l = lineas[i];
      long long hijo = leer_numero_campo(l);
      if (l.nombre.empty() || es_punto(l.nombre) || hijo < 1 || std::to_string(hijo) != l.numero ||
          nombres.count(l.nombre) != 0 || numeros.count(hijo) != 0 ||
          !verificacion::nombre_entrada_valido(l.nombre) || !utf8_entero(l.nombre)) {
        // A line that is not well formed (cut, shifted, a name cut inside a character, a
        // line twice) is the mark of a rewrite of the content cut partway (so is a second line of
        // one inode), even where the storage matches the inode: the folder keeps the lines that are
        // whole and is written anew; the others are lost with the write that cut them, and the
        // repair brings their entries back from the other partition.
        if (!nodo.danado) a_reescribir(nodo, ino, ruta, "linea mal formada");
        continue;
      }
      nombres.insert(std::string(l.nombre));
      numeros.insert(hijo);
      buenas.push_back(l);
    }
    if (nodo.danado) {
      std::string limpio;
      for (const LineaCarpeta& l : buenas) reconstruir_en(limpio, l);
      nodo.contenido = std::move(limpio);
    }
    lineas = std::move(buenas);
    for (std::size_t i = 2; i < lineas.size(); ++i) {
      Nodo h;
      h.nombre = std::string(lineas[i].nombre);
      leer(h, leer_numero_campo(lineas[i]), unir_ruta(ruta, h.nombre), profundidad + 1);
      nodo.hijos.push_back(std::move(h));
    }
  }

  // A folder whose storage reads whole but whose lines are not: it is written anew from
  // its whole lines, keeping only its first block (which a folder never changes).
  void a_reescribir(Nodo& nodo, const Inodo& ino, const std::string& ruta, const char* motivo) {
    nodo.danado = true;
    nodo.problema = motivo;
    arbol_.problemas.push_back("EXT3: " + (ruta.empty() ? std::string("/") : ruta) +
                               ": carpeta a reescribir: " + motivo);
    nodo.inodos.clear();
    nodo.bloques = {bloque_directo(ino, 0)};
  }

  // Each inode's length, piece count and blocks as the stores write them; every block
  // in use and every piece full but the last.
  void comprobar_cadena(const Inodo& cabeza, const std::vector<long long>& continuaciones,
                        const std::vector<long long>& bloques, const std::string& texto) {
    const std::string tipo = cabeza.texto(Inodo::i_tipo);
    std::vector<Inodo> inodos{cabeza};
    for (long long c : continuaciones) {
      Inodo ci = p_.inodo(c);
      if (ci.texto(Inodo::i_tipo) != tipo) throw DiscoDanado("continuacion de otro tipo");
      inodos.push_back(ci);
    }
    long long resto = static_cast<long long>(texto.size());
    std::size_t bloque = 0;
    for (std::size_t i = 0; i < inodos.size(); ++i) {
      const Inodo& in = inodos[i];
      if (in.numero(Inodo::i_tam_archivo) != resto) throw DiscoDanado("longitud distinta");
      long long propios = std::min<long long>(resto, 256);
      long long piezas = (propios + 63) / 64;
      long long asig = resto > 256 ? 5 : piezas;
      if (in.numero(Inodo::i_asig_bloques) != asig) throw DiscoDanado("bloques asignados");
      if ((i + 1 < inodos.size()) != (resto > 256)) throw DiscoDanado("continuacion de mas");
      long long con_bloque = std::max<long long>(piezas, 1);
      for (long long j = 0; j < 4; ++j) {
        long long b = bloque_directo(in, static_cast<int>(j));
        if ((j < con_bloque) != (b != 0)) throw DiscoDanado("bloques de mas o de menos");
        if (b == 0) continue;
        if (bloque >= bloques.size()) throw DiscoDanado("bloques de menos");
        Bloque bl = p_.bloque(bloques[bloque++]);
        if (bl.numero(Bloque::estado) != 1) throw DiscoDanado("bloque libre en uso");
        long long esperado = std::min<long long>(64, propios - j * 64);
        if (static_cast<long long>(vista_pieza(bl.bytes).size()) != std::max(0LL, esperado)) {
          throw DiscoDanado("pieza de otro largo");
        }
      }
      resto -= propios;
    }
  }

  ParticionExt3& p_;
  ArbolParticion& arbol_;
  std::set<long long> vistos_;
};

}  // namespace

ArbolParticion leer_arbol_ext3(DiscoAbierto& disco, Lado lado) {
  ParticionExt3 p(disco, lado);
  ArbolParticion arbol;
  arbol.raiz.carpeta = true;
  LectorExt3 lector(p, arbol);
  lector.leer(arbol.raiz, 1, "", 0);
  if (!arbol.raiz.legible || !arbol.raiz.carpeta) {
    throw DiscoDanado("EXT3: la raiz no se puede leer (" + arbol.raiz.problema + ")");
  }
  return arbol;
}

}  // namespace tovarn::reparacion
