// The tree a repair keeps, and bringing both partitions to it: the entries a partition
// holds apart from it taken out, those it lacks copied in, its counts worked out again.
#include "reparacion/arbol_conservado.h"

#include <set>
#include <utility>
#include <vector>

#include "imagen/errores.h"
#include "registros/disco.h"
#include "registros/texto.h"
#include "reparacion/arbol.h"
#include "reparacion/entradas.h"
#include "reparacion/falla.h"
#include "reparacion/particion_nueva.h"
#include "reparacion/recuento.h"
#include "verificador/informe.h"
#include "verificador/verificador.h"

namespace tovarn::reparacion {

namespace {

using verificacion::mostrar;
using verificacion::mostrar_ruta;

const char* fs(DiscoAbierto& d, Lado lado) {
  return d.particion(lado).sistema == SistemaArchivos::kExt3 ? "EXT3" : "FAT";
}

std::string ruta_de(const std::vector<std::string>& carpeta, const std::string& nombre) {
  std::string r;
  for (const std::string& n : carpeta) r += n + "/";
  return r + nombre;
}

// The entries of the tree to keep where `a` (the active partition's) and `b` (the
// mirror's) are the same entry, either absent: a's where it reads, else b's; a folder
// read on both sides holds the entries of both, a's first. nullopt, with a line, when
// neither can be read.
std::optional<Nodo> unir(const Nodo* a, const Nodo* b, const std::string& ruta,
                         const std::function<void(const std::string&)>& perdida) {
  const Nodo* primero = a != nullptr && a->legible ? a : nullptr;
  const Nodo* segundo = b != nullptr && b->legible ? b : nullptr;
  if (primero == nullptr) std::swap(primero, segundo);
  if (primero == nullptr) {
    const Nodo* n = a != nullptr ? a : b;
    perdida(formato("Perdida: %s %s no se puede leer en ninguna particion (%s)",
                    n->carpeta ? "la carpeta" : "el archivo", mostrar_ruta(ruta).c_str(),
                    mostrar(n->problema).c_str()));
    return std::nullopt;
  }
  if (segundo != nullptr && segundo->carpeta != primero->carpeta) segundo = nullptr;
  Nodo r;
  r.nombre = primero->nombre;
  r.carpeta = primero->carpeta;
  r.contenido = primero->contenido;
  if (!r.carpeta) return r;
  auto hijo = [&](const Nodo* c, const std::string& nombre) -> const Nodo* {
    return c != nullptr ? c->hijo(nombre) : nullptr;
  };
  std::set<std::string> vistos;
  auto agregar = [&](const std::string& nombre) {
    if (!vistos.insert(nombre).second) return;
    const std::string sub = ruta.empty() ? nombre : ruta + "/" + nombre;
    // The active partition's side first, whichever the first-read one is.
    const Nodo* de_a = primero == a ? hijo(primero, nombre) : hijo(segundo, nombre);
    const Nodo* de_b = primero == a ? hijo(segundo, nombre) : hijo(primero, nombre);
    if (std::optional<Nodo> h = unir(de_a, de_b, sub, perdida)) r.hijos.push_back(std::move(*h));
  };
  for (const Nodo& h : primero->hijos) agregar(h.nombre);
  if (segundo != nullptr) {
    for (const Nodo& h : segundo->hijos) agregar(h.nombre);
  }
  return r;
}

long long entradas_en(const Nodo& n) {
  long long c = 0;
  for (const Nodo& h : n.hijos) c += 1 + entradas_en(h);
  return c;
}

std::optional<ArbolParticion> leer_o_nada(DiscoAbierto& d, Lado lado) {
  try {
    return leer_arbol(d, lado);
  } catch (const DiscoDanado&) {
    return std::nullopt;
  }
}

struct Quitada {
  std::vector<std::string> carpeta;
  std::string nombre;
  std::string por_que;
};

// The entries of `hay` (a legible folder) to take out for it to be `quiero`.
void por_quitar(const Nodo& hay, const Nodo& quiero, std::vector<std::string>& carpeta,
                std::vector<Quitada>& q) {
  std::vector<std::string> vistos;
  for (const Nodo& h : hay.hijos) {
    bool repetido = false;
    for (const std::string& v : vistos) repetido = repetido || v == h.nombre;
    if (repetido) continue;
    vistos.push_back(h.nombre);
    const Nodo* o = quiero.hijo(h.nombre);
    if (!h.legible) {
      q.push_back({carpeta, h.nombre, "no se puede leer: " + mostrar(h.problema)});
    } else if (o == nullptr) {
      q.push_back({carpeta, h.nombre, "no esta en el arbol que se conserva"});
    } else if (o->carpeta != h.carpeta || (!h.carpeta && o->contenido != h.contenido)) {
      q.push_back({carpeta, h.nombre, "distinta del arbol que se conserva"});
    } else if (h.carpeta) {
      carpeta.push_back(h.nombre);
      por_quitar(h, *o, carpeta, q);
      carpeta.pop_back();
    }
  }
}

struct Puesta {
  std::vector<std::string> carpeta;
  const Nodo* nodo;
};

void por_poner(const Nodo& hay, const Nodo& quiero, std::vector<std::string>& carpeta,
               std::vector<Puesta>& p) {
  for (const Nodo& o : quiero.hijos) {
    const Nodo* h = hay.hijo(o.nombre);
    if (h == nullptr) {
      p.push_back({carpeta, &o});
    } else if (h->carpeta && o.carpeta) {
      carpeta.push_back(o.nombre);
      por_poner(*h, o, carpeta, p);
      carpeta.pop_back();
    }
  }
}

// Makes that side's partition hold `quiero`. True when it was laid out anew.
bool igualar(DiscoAbierto& d, EntornoSuperpuesto& capa, const std::string& fecha,
             const std::function<void(const std::string&)>& arreglo, Lado lado,
             std::optional<ArbolParticion> t, const Nodo& quiero, const char* origen) {
  const std::string quien = fs(d, lado);
  bool rehecha = false;
  if (!t) {
    rehacer_particion(d, lado, fecha, arreglo);
    rehecha = true;
    t = leer_arbol(d, lado);
  }
  // The first count mends what the tree alone does not tell (counters, bitmaps,
  // records nothing names); later ones only follow the entries taken out.
  const auto antes = capa.escritos();
  recontar(d, lado, *t);
  if (capa.escritos() != antes) {
    arreglo(quien + ": contadores, mapas y registros sin uso recalculados desde su arbol");
  }
  for (int vuelta = 0; vuelta < 16; ++vuelta) {
    std::vector<Quitada> q;
    std::vector<std::string> carpeta;
    por_quitar(t->raiz, quiero, carpeta, q);
    if (q.empty()) break;
    for (const Quitada& e : q) {
      quitar_entrada(d, lado, e.carpeta, e.nombre, fecha);
      arreglo(formato("%s: se quito %s (%s)", quien.c_str(),
                      mostrar_ruta(ruta_de(e.carpeta, e.nombre)).c_str(), e.por_que.c_str()));
    }
    t = leer_arbol(d, lado);
    recontar(d, lado, *t);
  }
  std::vector<Puesta> p;
  std::vector<std::string> carpeta;
  por_poner(t->raiz, quiero, carpeta, p);
  for (const Puesta& e : p) {
    poner_entrada(d, lado, e.carpeta, *e.nodo, fecha);
    const std::string ruta = mostrar_ruta(ruta_de(e.carpeta, e.nodo->nombre));
    const std::string desde = origen != nullptr ? std::string(" desde ") + origen : "";
    if (e.nodo->carpeta) {
      const long long dentro = entradas_en(*e.nodo);
      arreglo(formato("%s: se copio la carpeta %s%s (%lld %s dentro)", quien.c_str(), ruta.c_str(),
                      desde.c_str(), dentro, dentro == 1 ? "entrada" : "entradas"));
    } else {
      arreglo(formato("%s: se copio el archivo %s%s", quien.c_str(), ruta.c_str(), desde.c_str()));
    }
  }
  if (!p.empty()) recontar(d, lado, leer_arbol(d, lado));
  return rehecha;
}

}  // namespace

// Brings both partitions to the tree to keep. True when one was laid out anew.
bool igualar_arboles(DiscoAbierto& d, EntornoSuperpuesto& capa, const std::string& fecha,
                     std::optional<Lado> reescrita,
                     const std::function<void(const std::string&)>& arreglo) {
  std::optional<ArbolParticion> a = leer_o_nada(d, Lado::kActiva);
  std::optional<ArbolParticion> b = leer_o_nada(d, Lado::kEspejo);
  // A partition is sound when its tree reads whole and the verifier finds nothing
  // wrong in it (its journal apart, mended on its own).
  bool danada_ext3 = false;
  bool danada_fat = false;
  verificar_disco(d.nombre(), capa, [&](std::string_view linea) {
    danada_ext3 = danada_ext3 || linea.starts_with("EXT3:");
    danada_fat = danada_fat || linea.starts_with("FAT:");
  });
  auto danada = [&](Lado lado) {
    return d.particion(lado).sistema == SistemaArchivos::kExt3 ? danada_ext3 : danada_fat;
  };
  const bool a_entero =
      a && a->problemas.empty() && !danada(Lado::kActiva) && reescrita != Lado::kActiva;
  const bool b_entero =
      b && b->problemas.empty() && !danada(Lado::kEspejo) && reescrita != Lado::kEspejo;
  Nodo objetivo;
  if (a_entero) {
    objetivo = a->raiz;
  } else if (b_entero) {
    objetivo = b->raiz;
  } else if (!a && !b) {
    throw Falla("ninguna de las dos particiones se puede leer");
  } else {
    std::optional<Nodo> unido = unir(a ? &a->raiz : nullptr, b ? &b->raiz : nullptr, "", arreglo);
    if (!unido) throw Falla("la raiz no se puede leer en ninguna particion");
    objetivo = std::move(*unido);
  }
  objetivo.nombre.clear();
  const char* origen = a_entero ? fs(d, Lado::kActiva) : b_entero ? fs(d, Lado::kEspejo) : nullptr;
  bool rehecha = false;
  for (Lado lado : {Lado::kActiva, Lado::kEspejo}) {
    const std::optional<ArbolParticion>& t = lado == Lado::kActiva ? a : b;
    rehecha = igualar(d, capa, fecha, arreglo, lado, t, objetivo, origen) || rehecha;
  }
  return rehecha;
}

}  // namespace tovarn::reparacion
