// Reading a FAT partition: the table, the data records and their chains, and the tree
// the table's depths and parents make.
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "mapa/lectura.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"

namespace tovarn::mapa {

namespace {

struct TablaLeida {
  long long k = 0;
  std::string nombre;
  std::string padre;
  bool carpeta = false;
  long long nivel = 0;
  long long primero = 0;
};

std::vector<TablaLeida> leer_tabla(Imagen& img, const FatLayout& l, Grilla& g,
                                   BitacorasVistas* vistas) {
  std::vector<TablaLeida> usadas;
  auto leer = [&](long long k, std::span<const unsigned char> b) {
    if (!texto_es(b, Tabla::estado, "1")) return;
    g.usado[g.i(k)] = 1;
    TablaLeida t{k,
                 leer_texto(b, Tabla::nombre),
                 leer_texto(b, Tabla::padre),
                 texto_es(b, Tabla::tipo, "dir"),
                 leer_numero_campo(b, Tabla::nivel),
                 leer_numero_campo(b, Tabla::primer_bloque)};
    g.detalle[k] = "tipo " + leer_texto(b, Tabla::tipo) + " · nombre " + t.nombre + " · nivel " +
                   std::to_string(t.nivel) + " · padre " + t.padre +
                   " · primer registro de datos " + std::to_string(t.primero);
    usadas.push_back(std::move(t));
  };
  if (vistas == nullptr || !vistas->recorrer(l.tabla(1), Tabla::kTamano, l.n, leer)) {
    recorrer<Tabla>(img, l.tabla(1), l.n, leer);
  }
  return usadas;
}

// Each data record's link, -1 for one not in use or pointing outside 0..n.
std::vector<long long> leer_datos(Imagen& img, const FatLayout& l, Grilla& g,
                                  BitacorasVistas* vistas) {
  std::vector<long long> siguiente(static_cast<std::size_t>(l.n), -1);
  auto leer = [&](long long k, std::span<const unsigned char> b) {
    if (!texto_es(b, Datos::estado, "1")) return;
    g.usado[g.i(k)] = 1;
    long long s = leer_numero_campo(b, Datos::siguiente);
    g.detalle[k] = "siguiente " + std::to_string(s);
    if (s >= 0 && s <= l.n) siguiente[g.i(k)] = s;
  };
  if (vistas == nullptr || !vistas->recorrer(l.datos(1), Datos::kTamano, l.n, leer)) {
    recorrer<Datos>(img, l.datos(1), l.n, leer);
  }
  return siguiente;
}

// Places every entry under the first folder one level up that its `padre` names (the
// top level: `nivel` 1 and an empty `padre`), one entry per name in a folder, and gives
// each its table record and a file its chain, every data record to its first owner.
void armar_arbol(ParticionMapa& p, const std::vector<TablaLeida>& usadas, Grilla& tablas,
                 Grilla& datos, const std::vector<long long>& siguiente) {
  p.entradas.push_back({"/", "/", true, -1, 0, false});
  std::map<long long, std::vector<const TablaLeida*>> por_nivel;
  for (const TablaLeida& t : usadas) {
    if (t.nivel >= 1 && t.nivel <= kFatNivelMaximo) por_nivel[t.nivel].push_back(&t);
  }
  std::map<std::pair<long long, std::string>, int> carpetas;  // (depth, name) -> entry
  std::set<std::tuple<long long, std::string, std::string>> nombres;
  for (const auto& [nivel, tablas_nivel] : por_nivel) {
    for (const TablaLeida* t : tablas_nivel) {
      int padre = 0;
      if (nivel == 1 && !t->padre.empty()) continue;
      if (nivel > 1) {
        auto it = carpetas.find({nivel - 1, t->padre});
        if (it == carpetas.end()) continue;
        padre = it->second;
      }
      if (!nombres.emplace(nivel, t->padre, t->nombre).second) continue;
      const int e = static_cast<int>(p.entradas.size());
      p.entradas.push_back({ruta_hija(p.entradas[static_cast<std::size_t>(padre)].ruta, t->nombre),
                            t->nombre, t->carpeta, padre, t->k, false});
      tablas.dueno[tablas.i(t->k)] = e + 1;
      if (t->carpeta) {
        carpetas.emplace(std::pair{nivel, t->nombre}, e);
        continue;
      }
      for (long long r = t->primero;
           datos.contiene(r) && datos.usado[datos.i(r)] != 0 && datos.dueno[datos.i(r)] == 0;
           r = siguiente[datos.i(r)]) {
        datos.dueno[datos.i(r)] = e + 1;
      }
    }
  }
}

}  // namespace

void leer_fat(Imagen& img, ParticionMapa& p, BitacorasVistas* vistas) {
  const FatLayout l = FatLayout::para(p.inicio, p.n);
  const long long n = l.n;
  p.usados = l.usados();
  p.regiones = {{"FAT", "boot", l.inicio, kFatCabecera},
                {"FAT", "tablas", l.tabla(1), kTamanoTabla * n},
                {"FAT", "datos", l.datos(1), kTamanoDatos * n},
                {"FAT", "bitacora", l.log(1), kFatTamanoLog * n}};
  p.raiz = img.leer_registro<Boot>(l.inicio).texto(Boot::raiz);
  // Room for the journal's grid too, so that these references stay valid.
  p.grillas.reserve(3);
  p.grillas.push_back(
      Grilla::nueva("FAT", "tablas", "Tabla", "Registro de tabla", l.tabla(1), kTamanoTabla, n));
  p.grillas.push_back(
      Grilla::nueva("FAT", "datos", "Datos", "Registro de datos", l.datos(1), kTamanoDatos, n));
  Grilla& tablas = p.grillas[0];
  Grilla& datos = p.grillas[1];
  std::vector<TablaLeida> usadas = leer_tabla(img, l, tablas, vistas);
  std::vector<long long> siguiente = leer_datos(img, l, datos, vistas);
  armar_arbol(p, usadas, tablas, datos, siguiente);
  leer_bitacora(img, l.log(1), p, vistas);
}

}  // namespace tovarn::mapa
