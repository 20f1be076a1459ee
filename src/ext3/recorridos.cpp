// The read-only walks of a partition: recursive listing, search, path trace.
#include "ext3/recorridos.h"

#include "ext3/cadena.h"
#include "ext3/descenso.h"

namespace tovarn {

namespace {

// Walks the folders below an inode, driving a Descenso: each step yields one line of the current
// folder, and entering a child hands over its number, path segment and text. Listing and search
// follow every subfolder they can, while the trace enters only folders that match the next part of
// its path. Results go out through callbacks during the walk, so nothing is collected here.
bool es_carpeta(const Inodo& ino) {
  return ino.es(Inodo::i_tipo, "dir");
}

std::string tramo_de(const LineaCarpeta& l, const Inodo& ino) {
  std::string t(l.nombre);
  if (es_carpeta(ino)) t += "/";
  return t;
}

}  // namespace

void EXT3listar_recursivo(ParticionExt3& p, std::string_view ruta, long long inodo,
                          const RutaHallada& hallada) {
  Inodo raiz = p.inodo(inodo);
  if (!es_carpeta(raiz)) return;
  Descenso d(p, ruta, false);
  d.entrar(inodo, "", texto_de(p, raiz));
  while (d.avanzar()) {
    Descenso::Marco& m = d.actual();
    std::size_t i = m.linea;
    const LineaCarpeta& l = m.lineas[i];
    hallada(d.ruta() + std::string(l.nombre));
    // The first two lines are reported but not followed, and their inodes are not read.
    if (i < 2) continue;
    long long numero = 0;
    Inodo hijo = inodo_de_linea(p, l, &numero);
    // An entry that carries its own folder's number would lead straight back into the same lines,
    // so it is not entered.
    if (numero == m.numero || !es_carpeta(hijo)) continue;
    d.entrar(numero, tramo_de(l, hijo), texto_de(p, hijo));
  }
}

int EXT3buscar_carpeta_folder(ParticionExt3& p, std::string_view ruta, long long inodo,
                              std::string_view nombre, int tipo, int recursivo,
                              const RutaHallada& hallada) {
  Inodo raiz = p.inodo(inodo);
  if (!es_carpeta(raiz)) return 0;
  // The probe ends here: the inode is known to be a folder, and neither its text nor `hallada` is
  // touched.
  if (recursivo != 1) return 1;
  Descenso d(p, ruta, false);
  d.entrar(inodo, "", texto_de(p, raiz));
  while (d.avanzar()) {
    Descenso::Marco& m = d.actual();
    std::size_t i = m.linea;
    const LineaCarpeta& l = m.lineas[i];
    long long numero = 0;
    // Read for the first two lines as well, because a match on them also needs their kind; a bad
    // number there stops the search.
    Inodo entrada = inodo_de_linea(p, l, &numero);
    if (l.nombre == nombre && (es_carpeta(entrada) ? 1 : 0) == tipo) {
      hallada(d.ruta() + std::string(nombre));
    }
    if (i < 2 || numero == m.numero || !es_carpeta(entrada)) continue;
    d.entrar(numero, tramo_de(l, entrada), texto_de(p, entrada));
  }
  return 1;
}

void EXT3ruta_inodos_bloques(ParticionExt3& p, std::string_view ruta, long long inodo,
                             std::string_view path, const VisorRuta& visor) {
  Descenso d(p, ruta, true);
  // Shows an inode and its blocks; a folder with a path left to follow is entered.
  auto visitar = [&](long long numero, const Inodo& ino, std::string_view tramo,
                     std::string_view camino) {
    visor.cadena.inodo(ino);
    std::string texto = mostrar_cadena(p, ino, visor.cadena);
    if (!es_carpeta(ino) || camino.empty()) return;
    d.entrar(numero, tramo, std::move(texto)).camino = std::string(camino);
  };
  visitar(inodo, p.inodo(inodo), "", path);
  while (d.avanzar()) {
    Descenso::Marco& m = d.actual();
    std::size_t i = m.linea;
    const LineaCarpeta& l = m.lineas[i];
    std::string_view camino = m.camino;
    std::size_t barra = camino.find('/');
    std::string_view cabeza = camino.substr(0, barra);
    // "a/b/c" gives the head "a" and the rest "b/c"; a lone "a" gives an empty rest, so what it
    // names is shown but not entered.
    std::string_view resto = barra == std::string_view::npos ? "" : camino.substr(barra + 1);
    // The frame keeps its path unchanged, so a later line with the same name is matched and
    // followed too.
    if (l.nombre != cabeza) continue;
    visor.encontrado(d.ruta() + std::string(cabeza));
    if (i < 2) continue;
    long long numero = 0;
    Inodo entrada = inodo_de_linea(p, l, &numero);
    if (numero == m.numero) continue;
    // `resto` views the path held in the current frame; the copy stays independent of it while
    // another folder is entered.
    std::string sigue(resto);
    visitar(numero, entrada, tramo_de(l, entrada), sigue);
  }
}

}  // namespace tovarn
