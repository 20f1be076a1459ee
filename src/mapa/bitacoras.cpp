// The page's fifth section: each journal as a table of its records in use.
#include <string>

#include "mapa/secciones.h"

namespace tovarn::mapa {

void seccion_bitacoras(const Modelo& m, std::string& out) {
  out +=
      "<section id=\"bitacoras\"><h2>5. Las bitácoras</h2><p>Un registro por cambio; el de la "
      "partición espejo lleva \"COPIA:\". Elija una fila para ver la entrada que nombra.</p>"
      "<div class=\"cols\">";
  for (const ParticionMapa& p : m.particiones_mapa) {
    out += "<div class=\"col\"><h3>" + titulo_particion(p) + " <small>" +
           cifra(static_cast<long long>(p.bitacora.size())) + " de " + cifra(p.n) +
           " ranuras en uso</small></h3>";
    if (p.bitacora.empty()) {
      out += "<p>Sin registros.</p></div>";
      continue;
    }
    out += "<div class=\"caja\"><table class=\"bit\" data-bitacora=\"" + p.sistema +
           "\"><thead><tr><th>Ranura</th><th>Operación</th><th>Ruta</th><th>Contenido</th>"
           "<th>Fecha</th></tr></thead><tbody>";
    const Grilla* g = nullptr;
    for (const Grilla& x : p.grillas) {
      if (x.region == "bitacora") g = &x;
    }
    for (const RegistroBitacora& r : p.bitacora) {
      const bool hallazgo = g != nullptr && g->hallazgo[g->i(r.ranura)] != 0;
      out += "<tr id=\"b-" + p.sistema + "-" + std::to_string(r.ranura) + "\"";
      if (!r.rutas.empty()) out += " data-entrada=\"" + texto(r.rutas.back()) + "\"";
      if (hallazgo) out += " class=\"h\"";
      out += "><td class=\"n\">" + std::to_string(r.ranura) + "</td><td>" + texto(r.operacion) +
             "</td><td>" + texto(r.path) + "</td><td>" + texto(r.contenido) + "</td><td>" +
             texto(r.fecha) + "</td></tr>";
    }
    out += "</tbody></table></div></div>";
  }
  out += "</div></section>\n";
}

}  // namespace tovarn::mapa
