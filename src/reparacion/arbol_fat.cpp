// Reading a FAT partition's tree tolerantly, from one scan of its table.
#include "reparacion/arbol_fat.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fat/busqueda.h"
#include "fat/cadena.h"
#include "fat/particion.h"
#include "imagen/errores.h"
#include "registros/fat.h"

namespace tovarn::reparacion {

namespace {

// A used table record, its bytes copied out of the scan, with its place in the table.
struct EntradaLeida {
  long long numero;
  Tabla tabla;
};

// The constructor scans the table once and groups the used records by level and parent name;
// leer_carpeta then descends through those groups without reading the table again. A record whose
// group no folder leads to appears neither in the tree nor among its problems.
class LectorFat {
 public:
  LectorFat(fat_interno::ParticionFat& p, ArbolParticion& arbol) : p_(p), arbol_(arbol) {
    fat_interno::LectorRegion tabla = fat_interno::lector_tabla(p_);
    for (long long k = 1; k <= p_.l.n; ++k) {
      auto r = tabla.registro(k, p_.l.n - k + 1);
      if (fat_interno::es_libre(r)) continue;
      Tabla t;
      std::copy(r.begin(), r.end(), t.bytes.begin());
      // Records are added in ascending number, which gives each folder's children their table
      // order.
      por_carpeta_[{t.numero(Tabla::nivel), t.texto(Tabla::padre)}].push_back({k, t});
    }
  }

  // Fills `carpeta` with the entries at `nivel` whose parent is named `padre`, calling itself
  // through leer_entrada for each subfolder. `ruta` serves only the problem lines.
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
      std::string r = unir_ruta(ruta, h.nombre);
      // Caught entry by entry, so one bad record does not stop its siblings from being read.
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
      // An unreadable entry is kept too, with its name and number, so that a repair can find it
      // and take it out.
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
      // Children name their parent by level and name, not by path: folders /a/x and /b/x would
      // both claim the group {3, "x"}. The first one reached keeps it, and the second is
      // unreadable.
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
    // The same `vistos_` goes into every call, so it spans all the files of the tree and not just
    // one chain.
    fat_interno::CadenaFat cadena = fat_interno::seguir_cadena(datos, primero, true, vistos_);
    for (std::size_t i = 0; i < cadena.registros.size(); ++i) {
      auto r = datos.registro(cadena.registros[i]);
      if (leer_numero_campo(r, Datos::id) != cadena.registros[i]) {
        throw DiscoDanado("registro de datos con otro id");
      }
      std::size_t largo = vista_campo(r, Datos::data).size();
      bool ultimo = i + 1 == cadena.registros.size();
      // Only the last record may be short: 120 bytes are held as 51, 51 and 18.
      if (!ultimo && largo != 51) throw DiscoDanado("registro de datos incompleto");
    }
    // Set only once every check has passed, which is why the catch in leer_carpeta has no content
    // to clear.
    h.contenido = std::move(cadena.contenido);
    h.bloques = cadena.registros;
  }

  fat_interno::ParticionFat& p_;
  ArbolParticion& arbol_;
  std::map<std::pair<long long, std::string>, std::vector<EntradaLeida>> por_carpeta_;
  std::set<std::pair<long long, std::string>> carpetas_;
  // Built from `p_`, so it must stay declared after it.
  fat_interno::RegistrosVistos vistos_{p_.l.n};
};

}  // namespace

ArbolParticion leer_arbol_fat(DiscoAbierto& disco, Lado lado) {
  fat_interno::ParticionFat p = fat_interno::abrir_particion_fat(disco, lado);
  ArbolParticion arbol;
  arbol.raiz.carpeta = true;
  // A DiscoDanado thrown by the table scan here reaches the caller, unlike one from a single
  // entry, which becomes a problem line.
  LectorFat lector(p, arbol);
  lector.leer_carpeta(arbol.raiz, 1, "", "");
  return arbol;
}

}  // namespace tovarn::reparacion
