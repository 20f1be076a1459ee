// Reading an EXT3 partition: bitmaps, inodes, blocks and the folder tree from the root.
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "mapa/lectura.h"
#include "registros/ext3_layout.h"
#include "registros/texto.h"

namespace tovarn::mapa {

namespace {

struct InodoLeido {
  bool carpeta = false;
  std::array<long long, 4> bloques{};  // 0 where none, or outside the block region
  long long continuacion = 0;          // 0 where none, or outside the inode table
};

struct Lectura {
  Ext3Layout l;
  ParticionMapa& p;
  Grilla& inodos;
  Grilla& bloques;
  // The inodes in use as read, in inode order, and where each lies there: an image's
  // inodes are mostly free, and a free one reads as none.
  std::vector<InodoLeido> leidos{};
  std::vector<std::int32_t> donde{};  // [k - 1]: index in `leidos`, -1 for a free inode

  const InodoLeido& leido(long long k) const {
    static const InodoLeido kNinguno;
    const std::int32_t i = donde[static_cast<std::size_t>(k - 1)];
    return i < 0 ? kNinguno : leidos[static_cast<std::size_t>(i)];
  }
  verificacion::Piezas piezas{0};  // the pieces of the blocks folders name
  std::vector<char> alcanzado{};   // [k]: the walk has placed inode k
};

void leer_inodos(Imagen& img, Lectura& r) {
  r.leidos.clear();
  r.donde.assign(static_cast<std::size_t>(r.l.n), -1);
  recorrer<Inodo>(img, r.l.inodo(1), r.l.n, [&](long long k, std::span<const unsigned char> b) {
    if (r.inodos.usado[r.inodos.i(k)] == 0) return;
    r.donde[static_cast<std::size_t>(k - 1)] = static_cast<std::int32_t>(r.leidos.size());
    InodoLeido& in = r.leidos.emplace_back();
    std::string tipo = leer_texto(b, Inodo::i_tipo);
    in.carpeta = tipo == "dir";
    std::string lista;
    for (std::size_t j = 0; j < Inodo::kBloques.size(); ++j) {
      long long n = leer_numero_campo(b, Inodo::kBloques[j]);
      if (j != 0) lista += ", ";
      lista += std::to_string(n);
      in.bloques[j] = r.l.bloque_valido(n) ? n : 0;
    }
    long long c = leer_numero_campo(b, Inodo::i_Iblock);
    in.continuacion = r.l.inodo_valido(c) ? c : 0;
    r.inodos.detalle[k] = "tipo " + tipo + " · " +
                          std::to_string(leer_numero_campo(b, Inodo::i_tam_archivo)) +
                          " caracteres · bloques " + lista + " · continuación " + std::to_string(c);
  });
}

void leer_bloques(Imagen& img, Lectura& r) {
  std::vector<char> de_carpeta(static_cast<std::size_t>(r.l.n) + 1, 0);
  for (long long k = 1; k <= r.l.n; ++k) {
    const InodoLeido& in = r.leido(k);
    if (!in.carpeta) continue;
    for (long long b : in.bloques) de_carpeta[static_cast<std::size_t>(b)] = 1;
  }
  r.piezas = verificacion::Piezas(r.l.n);
  recorrer<Bloque>(img, r.l.bloque(1), r.l.n, [&](long long k, std::span<const unsigned char> b) {
    if (r.bloques.usado[r.bloques.i(k)] != 0) {
      r.bloques.detalle[k] = "estado " + leer_texto(b, Bloque::estado);
    }
    if (de_carpeta[static_cast<std::size_t>(k)] == 0) return;
    std::string pieza = leer_texto(b, Bloque::data);
    pieza.resize(static_cast<std::size_t>(getsize(pieza)));
    r.piezas.guardar(k, pieza);
  });
}

// Gives entry `e` inode k, its blocks and its continuation chain, each inode once and
// each block to its first owner; returns the content the chain holds when asked.
std::string poseer(Lectura& r, long long k, int e, bool contenido) {
  std::string texto;
  for (long long c = k; c != 0 && r.inodos.usado[r.inodos.i(c)] != 0 &&
                        r.alcanzado[static_cast<std::size_t>(c)] == 0;
       c = r.leido(c).continuacion) {
    r.alcanzado[static_cast<std::size_t>(c)] = 1;
    r.inodos.dueno[r.inodos.i(c)] = e + 1;
    for (long long b : r.leido(c).bloques) {
      if (b == 0) continue;
      if (r.bloques.dueno[r.bloques.i(b)] == 0) r.bloques.dueno[r.bloques.i(b)] = e + 1;
      if (contenido) texto += r.piezas.pieza(b);
    }
  }
  return texto;
}

// The number of a line "name number" from line 3 on, or 0 when it is not one.
long long numero_de_linea(std::string_view linea, std::string_view& nombre) {
  std::size_t blanco = linea.find(' ');
  if (blanco == std::string_view::npos || blanco == 0) return 0;
  std::string_view cifras = linea.substr(blanco + 1);
  if (cifras.empty() || cifras.size() > 9) return 0;
  long long n = 0;
  for (char ch : cifras) {
    if (ch < '0' || ch > '9') return 0;
    n = n * 10 + (ch - '0');
  }
  nombre = linea.substr(0, blanco);
  return n;
}

void recorrer_arbol(Lectura& r) {
  r.alcanzado.assign(static_cast<std::size_t>(r.l.n) + 1, 0);
  r.p.entradas.push_back({"/", "/", true, -1, 1, false});
  if (r.inodos.usado[0] == 0 || !r.leido(1).carpeta) return;
  std::vector<std::pair<int, std::string>> pendientes{{0, poseer(r, 1, 0, true)}};
  while (!pendientes.empty()) {
    auto [carpeta, texto] = std::move(pendientes.back());
    pendientes.pop_back();
    std::set<std::string> nombres;
    std::size_t pos = 0;
    for (int linea = 1; pos < texto.size(); ++linea) {
      std::size_t fin = std::min(texto.find('\n', pos), texto.size());
      std::string_view l(texto.data() + pos, fin - pos);
      pos = fin + 1;
      std::string_view nombre;
      long long k = numero_de_linea(l, nombre);
      if (linea <= 2 || !r.l.inodo_valido(k) || nombre == "." || nombre == "..") continue;
      if (r.inodos.usado[r.inodos.i(k)] == 0 || r.alcanzado[static_cast<std::size_t>(k)] != 0) {
        continue;
      }
      if (!nombres.emplace(nombre).second) continue;
      const bool es_carpeta = r.leido(k).carpeta;
      const int e = static_cast<int>(r.p.entradas.size());
      r.p.entradas.push_back(
          {ruta_hija(r.p.entradas[static_cast<std::size_t>(carpeta)].ruta, nombre),
           std::string(nombre), es_carpeta, carpeta, k, false});
      std::string contenido = poseer(r, k, e, es_carpeta);
      if (es_carpeta) pendientes.emplace_back(e, std::move(contenido));
    }
  }
}

}  // namespace

void leer_ext3(Imagen& img, ParticionMapa& p, BitacorasVistas* vistas) {
  const Ext3Layout l = Ext3Layout::para(p.inicio, p.n);
  const long long n = l.n;
  p.usados = l.usados();
  p.regiones = {{"EXT3", "superbloque", l.inicio, kExt3Cabecera},
                {"EXT3", "bitmap_inodos", l.bitmap_inodos(), n},
                {"EXT3", "bitmap_bloques", l.bitmap_bloques(), n},
                {"EXT3", "inodos", l.inodo(1), kTamanoInodo * n},
                {"EXT3", "bloques", l.bloque(1), kTamanoBloque * n},
                {"EXT3", "bitacora", l.log(1), kTamanoLog * n}};
  // Room for the journal's grid too, so that these references stay valid.
  p.grillas.reserve(3);
  p.grillas.push_back(
      Grilla::nueva("EXT3", "inodos", "Inodos", "Inodo", l.inodo(1), kTamanoInodo, n));
  p.grillas.push_back(
      Grilla::nueva("EXT3", "bloques", "Bloques", "Bloque", l.bloque(1), kTamanoBloque, n));
  Grilla& gi = p.grillas[0];
  Grilla& gb = p.grillas[1];
  std::vector<unsigned char> mapa(static_cast<std::size_t>(n));
  img.leer(l.bitmap_inodos(), mapa);
  for (std::size_t i = 0; i < mapa.size(); ++i) gi.usado[i] = mapa[i] != 0 ? 1 : 0;
  img.leer(l.bitmap_bloques(), mapa);
  for (std::size_t i = 0; i < mapa.size(); ++i) gb.usado[i] = mapa[i] != 0 ? 1 : 0;
  Lectura r{l, p, gi, gb};
  leer_inodos(img, r);
  leer_bloques(img, r);
  recorrer_arbol(r);
  leer_bitacora(img, l.log(1), p, vistas);
}

}  // namespace tovarn::mapa
