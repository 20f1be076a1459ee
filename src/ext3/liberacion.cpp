// Planning and carrying out the release of a file or a folder tree.
#include "ext3/liberacion.h"

#include <algorithm>

#include "ext3/cadena.h"
#include "ext3/lineas.h"

namespace tovarn {

namespace {

struct Pendiente {
  std::size_t item;
  std::vector<std::pair<std::string, long long>> hijos;  // name and inode, lines 3 on
  std::size_t siguiente = 0;
};

class Planificador {
 public:
  Planificador(ParticionExt3& particion) : part_(particion) {}

  PlanLiberacion planear(std::string_view path, long long inodo) {
    part_.layout().comprobar_inodo(inodo);
    vistos_.nueva(inodo);
    visitar(PlanLiberacion::kRaiz, std::string(path), inodo, part_.inodo(inodo));
    while (!pila_.empty()) {
      Pendiente& p = pila_.back();
      if (p.siguiente == p.hijos.size()) {
        plan_.orden.push_back(p.item);
        pila_.pop_back();
        continue;
      }
      auto [nombre, numero] = p.hijos[p.siguiente++];
      std::size_t padre = p.item;
      part_.layout().comprobar_inodo(numero);
      if (!vistos_.nueva(numero)) {
        throw DiscoDanado("la carpeta nombra un inodo ya visto: " + std::to_string(numero));
      }
      Inodo hijo = part_.inodo(numero);
      if (hijo.es(Inodo::i_tipo, "dir")) nombre += "/";
      visitar(padre, std::move(nombre), numero, hijo);
    }
    comprobar_en_uso();
    return std::move(plan_);
  }

 private:
  // Records the item and its storage; a folder waits for its entries, a file is done.
  void visitar(std::size_t padre, std::string tramo, long long numero, const Inodo& ino) {
    std::size_t item = plan_.items.size();
    plan_.items.push_back({padre, std::move(tramo)});
    bool carpeta = ino.es(Inodo::i_tipo, "dir");
    CadenaExt3 c = recorrer_cadena(part_, ino, carpeta ? Lectura::kTexto : Lectura::kNumeros);
    plan_.inodos.push_back(numero);
    plan_.bloques.insert(plan_.bloques.end(), c.bloques.begin(), c.bloques.end());
    plan_.continuaciones.insert(plan_.continuaciones.end(), c.continuaciones.begin(),
                                c.continuaciones.end());
    if (!carpeta) {
      plan_.orden.push_back(item);
      return;
    }
    Pendiente p{item, {}, 0};
    std::vector<LineaCarpeta> lineas = partir_lineas(c.texto);
    for (std::size_t i = 2; i < lineas.size(); ++i) {
      p.hijos.emplace_back(std::string(lineas[i].nombre), leer_numero_campo(lineas[i]));
    }
    pila_.push_back(std::move(p));
  }

  // Every number released must be in use, and be released once: a scratch map says.
  void comprobar_en_uso() {
    MapaLibre prueba(part_);
    for (long long k : plan_.inodos) prueba.liberar_inodo(k);
    for (long long k : plan_.continuaciones) prueba.liberar_inodo(k);
    for (long long b : plan_.bloques) prueba.liberar_bloque(b);
  }

  ParticionExt3& part_;
  // The inodes the tree has named so far: a plan names a few, and a set sized to the
  // partition would cost as much as the partition is large.
  VistasCadena vistos_;
  std::vector<Pendiente> pila_;
  PlanLiberacion plan_;
};

}  // namespace

std::string PlanLiberacion::ruta(std::size_t i) const {
  std::vector<std::size_t> camino;
  for (std::size_t k = i; k != kRaiz; k = items[k].padre) camino.push_back(k);
  std::string s;
  for (auto it = camino.rbegin(); it != camino.rend(); ++it) s += items[*it].tramo;
  return s;
}

PlanLiberacion planear_liberacion(ParticionExt3& particion, std::string_view path,
                                  long long inodo) {
  return Planificador(particion).planear(path, inodo);
}

void aplicar_liberacion(Cambio& c, const PlanLiberacion& plan) {
  c.liberar(plan.bloques, plan.continuaciones);
  for (long long k : plan.inodos) c.mapa().liberar_inodo(k);
}

}  // namespace tovarn
