// Releasing an entry and its subtree: found by one table pass per depth, then written.
//
// A folder is known by its name and depth, so its entries are the used records one
// level deeper filed under its name. Each pass collects the entries of one depth whose
// folder was collected in the pass before; the release order (depth first, a folder
// after its contents, entries in record order) is then rebuilt from what was collected.
#include "fat/eliminacion.h"

#include <algorithm>
#include <map>
#include <set>

#include "fat/almacen.h"
#include "fat/cadena.h"
#include "imagen/errores.h"

namespace tovarn::fat_interno {

namespace {

struct Entrada {
  long long numero;
  std::string nombre;
  long long primer_bloque;
};

// The collected entries, grouped by (depth, folder name) in record order.
using Grupos = std::map<std::pair<long long, std::string>, std::vector<Entrada>>;

class Planificador {
 public:
  Planificador(ParticionFat& p, PlanBorrado& plan)
      : p_(p), plan_(plan), datos_(lector_datos(p)), vistos_(p.l.n) {}

  void recoger(long long numero, long long nivel, std::string_view nombre) {
    std::set<std::string, std::less<>> carpetas{std::string(nombre)};
    for (; !carpetas.empty(); ++nivel) {
      std::set<std::string, std::less<>> siguientes;
      // With one folder to look under (the common case) its name is compared in place.
      const std::string* sola = carpetas.size() == 1 ? &*carpetas.begin() : nullptr;
      const TextoBuscado buscada(Tabla::padre, sola != nullptr ? *sola : std::string_view());
      recorrer_tabla(p_, [&](long long k, const VistaTabla& t) {
        if (t.numero(Tabla::nivel) != nivel) return true;
        const std::string* padre_visto = sola;
        if (sola == nullptr) {
          auto en_carpetas = carpetas.find(vista_campo(t.bytes, Tabla::padre));
          if (en_carpetas == carpetas.end()) return true;
          padre_visto = &*en_carpetas;
        } else if (!buscada.en(t.bytes)) {
          return true;
        }
        const std::string& padre = *padre_visto;
        if (k == numero) throw DiscoDanado("una carpeta FAT se contiene a si misma");
        Entrada e{k, t.texto(Tabla::nombre), t.numero(Tabla::primer_bloque)};
        if (e.primer_bloque == -1) siguientes.insert(e.nombre);
        grupos_[{nivel, padre}].push_back(std::move(e));
        return true;
      });
      carpetas = std::move(siguientes);
    }
  }

  // Releases, depth first, the entries of the folder `nombre` whose children lie at
  // `nivel`; a later folder of the same name and depth finds them already released.
  void soltar_hijos(long long nivel, const std::string& nombre, const std::string& path) {
    auto g = grupos_.find({nivel, nombre});
    if (g == grupos_.end()) return;
    std::vector<Entrada> hijos = std::move(g->second);
    grupos_.erase(g);
    for (const Entrada& e : hijos) {
      soltar(e.numero, e.primer_bloque, nivel + 1, e.nombre,
             e.primer_bloque == -1 ? path + e.nombre + "/" : path + e.nombre);
    }
  }

  void soltar(long long numero, long long primer_bloque, long long nivel_hijos,
              const std::string& nombre, const std::string& path) {
    if (primer_bloque != -1) {
      CadenaFat c = seguir_cadena(datos_, primer_bloque, true, vistos_);
      plan_.datos.insert(plan_.datos.end(), c.registros.begin(), c.registros.end());
    } else {
      soltar_hijos(nivel_hijos, nombre, path);
    }
    plan_.tablas.push_back(numero);
    plan_.rutas.push_back(path);
  }

 private:
  ParticionFat& p_;
  PlanBorrado& plan_;
  LectorRegion datos_;
  RegistrosVistos vistos_;
  Grupos grupos_;
};

}  // namespace

PlanBorrado planear_borrado(ParticionFat& p, std::string_view path, long long nivel_hijos,
                            long long numero, std::string_view nombre) {
  p.l.comprobar_tabla(numero);
  Tabla t = p.img.leer_registro<Tabla>(p.l.tabla(numero));
  if (es_libre(t.bytes)) throw DiscoDanado("entrada FAT libre: " + std::to_string(numero));
  PlanBorrado plan;
  Planificador planificador(p, plan);
  long long primer_bloque = t.numero(Tabla::primer_bloque);
  if (primer_bloque == -1) planificador.recoger(numero, nivel_hijos, nombre);
  planificador.soltar(numero, primer_bloque, nivel_hijos, std::string(nombre), std::string(path));
  if (static_cast<long long>(plan.tablas.size()) >
          leer_numero_campo(p.boot.bytes, Boot::tablas_usadas) ||
      static_cast<long long>(plan.datos.size()) >
          leer_numero_campo(p.boot.bytes, Boot::bloques_usados)) {
    throw DiscoDanado("contadores del boot FAT menores que lo que se libera");
  }
  return plan;
}

void aplicar_borrado(ParticionFat& p, const PlanBorrado& plan) {
  std::vector<long long> tablas = plan.tablas;
  std::sort(tablas.begin(), tablas.end());
  LectorRegion lector = lector_tabla(p);
  std::vector<long long> libre = primeros_libres(
      lector, Cambios{tablas, {}}, 1, leer_numero_campo(p.boot.bytes, Boot::tablas_usadas));
  std::vector<std::pair<long long, Tabla>> escritos;
  for (long long k : tablas) escritos.emplace_back(k, tabla_libre());
  escribir_tablas(p, escritos);
  long long liberadas = static_cast<long long>(tablas.size());
  p.boot.poner(Boot::tablas_usadas,
               leer_numero_campo(p.boot.bytes, Boot::tablas_usadas) - liberadas);
  p.boot.poner(Boot::tablas_libres,
               leer_numero_campo(p.boot.bytes, Boot::tablas_libres) + liberadas);
  p.boot.poner(Boot::siguiente_tabla_libre, libre.empty() ? 0 : libre.front());
  if (!plan.datos.empty()) liberar_datos(p, plan.datos);
  guardar_boot(p);
}

}  // namespace tovarn::fat_interno
