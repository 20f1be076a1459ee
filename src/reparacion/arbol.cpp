// Reading a partition's tree tolerantly: each entry read on its own, its damage noted.
#include "reparacion/arbol.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "disco/mbr.h"
#include "ext3/cadena.h"
#include "ext3/lineas.h"
#include "ext3/particion.h"
#include "ext3/piezas.h"
#include "fat/busqueda.h"
#include "fat/cadena.h"
#include "fat/particion.h"
#include "imagen/errores.h"
#include "registros/ext3.h"
#include "registros/fat.h"
#include "verificador/arbol.h"

namespace tovarn::reparacion {

const Nodo* Nodo::hijo(std::string_view n) const {
  for (const Nodo& h : hijos) {
    if (h.nombre == n) return &h;
  }
  return nullptr;
}

const Nodo* Nodo::buscar(const std::vector<std::string>& ruta) const {
  const Nodo* n = this;
  for (const std::string& nombre : ruta) {
    if (!n->carpeta || !n->legible) return nullptr;
    n = n->hijo(nombre);
    if (n == nullptr) return nullptr;
  }
  return n;
}

std::vector<std::string> partir_ruta(std::string_view ruta) {
  std::vector<std::string> nombres;
  std::size_t i = 0;
  while (i < ruta.size()) {
    std::size_t j = ruta.find('/', i);
    if (j == std::string_view::npos) j = ruta.size();
    if (j > i) nombres.emplace_back(ruta.substr(i, j - i));
    i = j + 1;
  }
  return nombres;
}

bool legible_entero(const Nodo& n) {
  if (!n.legible || n.danado) return false;
  for (const Nodo& h : n.hijos) {
    if (!legible_entero(h)) return false;
  }
  return true;
}

bool iguales(const Nodo& a, const Nodo& b) {
  if (!a.legible || !b.legible || a.danado || b.danado || a.carpeta != b.carpeta) return false;
  if (!a.carpeta) return a.contenido == b.contenido;
  if (a.hijos.size() != b.hijos.size()) return false;
  for (const Nodo& h : a.hijos) {
    const Nodo* otro = b.hijo(h.nombre);
    if (otro == nullptr || !iguales(h, *otro)) return false;
  }
  return true;
}

namespace {

std::string unir(const std::string& carpeta, const std::string& nombre) {
  return carpeta.empty() ? "/" + nombre : carpeta + "/" + nombre;
}

// ---- EXT3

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
    if (!texto.empty() && texto.back() != '\n') throw DiscoDanado("ultima linea sin terminar");
    if (nodo.danado) texto = nodo.contenido;
    std::vector<LineaCarpeta> lineas = partir_lineas(texto);
    if (lineas.size() < 2 || lineas[0].nombre != "." || lineas[1].nombre != "..") {
      throw DiscoDanado("carpeta sin sus lineas '.' y '..'");
    }
    std::set<std::string, std::less<>> nombres;
    std::vector<LineaCarpeta> buenas(lineas.begin(), lineas.begin() + 2);
    for (std::size_t i = 2; i < lineas.size(); ++i) {
      const LineaCarpeta& l = lineas[i];
      long long hijo = leer_numero_campo(l);
      if (l.nombre.empty() || es_punto(l.nombre) || hijo < 1 || std::to_string(hijo) != l.numero ||
          nombres.count(l.nombre) != 0 || !verificacion::nombre_entrada_valido(l.nombre)) {
        // A damaged folder keeps the lines that are whole; the others are lost with the
        // write that cut them, and the repair brings their entries back from the mirror.
        if (!nodo.danado) throw DiscoDanado("linea mal formada");
        continue;
      }
      nombres.insert(std::string(l.nombre));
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
      leer(h, leer_numero_campo(lineas[i]), unir(ruta, h.nombre), profundidad + 1);
      nodo.hijos.push_back(std::move(h));
    }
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

// ---- FAT

struct EntradaLeida {
  long long numero;
  Tabla tabla;
};

class LectorFat {
 public:
  LectorFat(fat_interno::ParticionFat& p, ArbolParticion& arbol) : p_(p), arbol_(arbol) {
    fat_interno::LectorRegion tabla = fat_interno::lector_tabla(p_);
    for (long long k = 1; k <= p_.l.n; ++k) {
      auto r = tabla.registro(k, p_.l.n - k + 1);
      if (fat_interno::es_libre(r)) continue;
      Tabla t;
      std::copy(r.begin(), r.end(), t.bytes.begin());
      por_carpeta_[{t.numero(Tabla::nivel), t.texto(Tabla::padre)}].push_back({k, t});
    }
  }

  void leer_carpeta(Nodo& carpeta, long long nivel, const std::string& padre,
                    const std::string& ruta) {
    auto it = por_carpeta_.find({nivel, padre});
    if (it == por_carpeta_.end()) return;
    if (nivel > kFatNivelMaximo) return;
    std::set<std::string> nombres;
    for (const EntradaLeida& e : it->second) {
      Nodo h;
      h.nombre = e.tabla.texto(Tabla::nombre);
      h.numero = e.numero;
      std::string r = unir(ruta, h.nombre);
      try {
        // Names are unique in a folder: a second entry of a name is not legible.
        if (!nombres.insert(h.nombre).second) throw DiscoDanado("segunda entrada del nombre");
        leer_entrada(h, e, nivel, r);
      } catch (const DiscoDanado& ex) {
        h.legible = false;
        h.problema = ex.what();
        h.hijos.clear();
        h.bloques.clear();
        arbol_.problemas.push_back("FAT: " + r + ": " + ex.what());
      }
      carpeta.hijos.push_back(std::move(h));
    }
  }

 private:
  void leer_entrada(Nodo& h, const EntradaLeida& e, long long nivel, const std::string& ruta) {
    std::string tipo = e.tabla.texto(Tabla::tipo);
    if (h.nombre.empty() || h.nombre.find('/') != std::string::npos) {
      throw DiscoDanado("nombre no valido");
    }
    h.carpeta = fat_interno::es_carpeta(e.tabla);
    if (h.carpeta) {
      if (tipo != "dir") throw DiscoDanado("carpeta de tipo '" + tipo + "'");
      if (!carpetas_.insert({nivel, h.nombre}).second) {
        throw DiscoDanado("dos carpetas del nombre en el nivel");
      }
      leer_carpeta(h, nivel + 1, h.nombre, ruta);
      return;
    }
    if (tipo != "file") throw DiscoDanado("archivo de tipo '" + tipo + "'");
    long long primero = e.tabla.numero(Tabla::primer_bloque);
    p_.l.comprobar_datos(primero);
    fat_interno::LectorRegion datos = fat_interno::lector_datos(p_);
    fat_interno::CadenaFat cadena = fat_interno::seguir_cadena(datos, primero, true, vistos_);
    for (std::size_t i = 0; i < cadena.registros.size(); ++i) {
      auto r = datos.registro(cadena.registros[i]);
      if (leer_numero_campo(r, Datos::id) != cadena.registros[i]) {
        throw DiscoDanado("registro de datos con otro id");
      }
      std::size_t largo = vista_campo(r, Datos::data).size();
      bool ultimo = i + 1 == cadena.registros.size();
      if (!ultimo && largo != 51) throw DiscoDanado("registro de datos incompleto");
    }
    h.contenido = std::move(cadena.contenido);
    h.bloques = cadena.registros;
  }

  fat_interno::ParticionFat& p_;
  ArbolParticion& arbol_;
  std::map<std::pair<long long, std::string>, std::vector<EntradaLeida>> por_carpeta_;
  std::set<std::pair<long long, std::string>> carpetas_;
  fat_interno::RegistrosVistos vistos_{p_.l.n};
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

ArbolParticion leer_arbol_fat(DiscoAbierto& disco, Lado lado) {
  fat_interno::ParticionFat p = fat_interno::abrir_particion_fat(disco, lado);
  ArbolParticion arbol;
  arbol.raiz.carpeta = true;
  LectorFat lector(p, arbol);
  lector.leer_carpeta(arbol.raiz, 1, "", "");
  return arbol;
}

ArbolParticion leer_arbol(DiscoAbierto& disco, Lado lado) {
  return disco.particion(lado).sistema == SistemaArchivos::kExt3 ? leer_arbol_ext3(disco, lado)
                                                                 : leer_arbol_fat(disco, lado);
}

}  // namespace tovarn::reparacion
