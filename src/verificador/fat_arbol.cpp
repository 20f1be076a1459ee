// The FAT tree: each entry under the folder its depth and `padre` name.
#include <map>
#include <tuple>

#include "registros/fat_layout.h"
#include "registros/texto.h"
#include "verificador/fat_vista.h"

namespace tovarn::verificacion {

// Rebuilds paths from table records that know only their depth and their parent's name. Entries
// are first sorted into levels, so a folder is registered before the level below looks it up,
// whatever the record order; within a level they keep the order of `entradas`, which decides who
// wins a clash. An entry with no reachable parent, or with a name already taken, is reported and
// left out of the result. A folder left out that way is not registered, so entries below it fail
// in turn unless another folder of that name and depth was.
Arbol construir_arbol_fat(const std::vector<TablaEnUso>& entradas, Informe& inf) {
  std::vector<std::vector<const TablaEnUso*>> por_nivel(kFatNivelMaximo + 1);
  for (const TablaEnUso& e : entradas) por_nivel[static_cast<std::size_t>(e.nivel)].push_back(&e);

  // A folder is known by its depth and name: the first one of each holds the entries.
  struct Carpeta {
    std::string ruta;
    long long k;
  };
  std::map<std::pair<long long, std::string>, Carpeta> carpetas;
  // Keyed by the parent's name, not its path, so folders that share a name and depth also share
  // one set of entry names.
  std::map<std::tuple<long long, std::string, std::string>, long long> nombres;
  Arbol arbol;
  for (long long d = 1; d <= kFatNivelMaximo; ++d) {
    for (const TablaEnUso* e : por_nivel[static_cast<std::size_t>(d)]) {
      std::string entrada =
          formato("FAT: la tabla %lld ('%s', nivel %lld)", e->k, mostrar(e->nombre).c_str(), d);
      std::string ruta_padre;
      if (d == 1) {
        if (!e->padre.empty()) {
          inf.problema(formato("%s tiene padre '%s' y no se alcanza desde la raiz", entrada.c_str(),
                               mostrar(e->padre).c_str()));
          continue;
        }
      } else {
        auto it = carpetas.find({d - 1, e->padre});
        if (it == carpetas.end()) {
          inf.problema(
              formato("%s tiene padre '%s', que no es una carpeta alcanzable del nivel "
                      "%lld",
                      entrada.c_str(), mostrar(e->padre).c_str(), d - 1));
          continue;
        }
        ruta_padre = it->second.ruta;
      }
      auto [otro, nuevo] = nombres.emplace(std::tuple{d, e->padre, e->nombre}, e->k);
      if (!nuevo) {
        inf.problema(formato(
            "FAT: la carpeta %s tiene dos entradas llamadas '%s' (tablas %lld y "
            "%lld)",
            mostrar_ruta(ruta_padre).c_str(), mostrar(e->nombre).c_str(), otro->second, e->k));
        continue;
      }
      std::string ruta = ruta_hija(ruta_padre, e->nombre);
      if (e->carpeta) {
        // A second folder of this name and depth stays in the tree but receives no entries. With
        // docs under x (table 3) and under y (table 7), a level 3 entry whose padre is docs goes
        // under x.
        auto [primera, unica] = carpetas.emplace(std::pair{d, e->nombre}, Carpeta{ruta, e->k});
        if (!unica) {
          inf.problema(
              formato("FAT: las carpetas %s (tabla %lld) y %s (tabla %lld) se llaman "
                      "igual en el nivel %lld y comparten sus entradas",
                      mostrar_ruta(primera->second.ruta).c_str(), primera->second.k,
                      mostrar_ruta(ruta).c_str(), e->k, d));
        }
      }
      arbol.push_back({ruta, e->carpeta, e->longitud, e->huella});
    }
  }
  return arbol;
}

}  // namespace tovarn::verificacion
