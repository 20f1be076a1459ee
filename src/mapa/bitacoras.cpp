// The page's fifth section: each journal as a table of its records in use.
#include <string>

#include "mapa/secciones.h"

namespace tovarn::mapa {

// Writes one column per partition, with a row for each journal record in use. The rows carry the
// path that ties them to the entries of the tree section.
void seccion_bitacoras(const Modelo& m, std::string& out) {
  out +=
      "<section id=\"bitacoras\"><h2>5. Las bitácoras</h2><p>Un registro por cambio; el de la "
      "partición espejo lleva \"COPIA:\". Elija una fila para ver la entrada que nombra.</p>"
      "<div class=\"cols\">";
  for (const ParticionMapa& p : m.particiones_mapa) {
    out += "<div class=\"col\"><h3>" + titulo_particion(p) + " <small>" +
           cifra(static_cast<long long>(p.bitacora.size())) + " de " + cifra(p.n) +
           " ranuras en uso</small></h3>";
    // The column is closed here because `continue` skips the closing tags after the table.
    if (p.bitacora.empty()) {
      out += "<p>Sin registros.</p></div>";
      continue;
    }
    out += "<div class=\"caja\"><table class=\"bit\" data-bitacora=\"" + p.sistema +
           "\"><thead><tr><th>Ranura</th><th>Operación</th><th>Ruta</th><th>Contenido</th>"
           "<th>Fecha</th></tr></thead><tbody>";
    // Findings are kept in the grid, not in the record. Without a "bitacora" grid this stays null
    // and no row is marked.
    const Grilla* g = nullptr;
    for (const Grilla& x : p.grillas) {
      if (x.region == "bitacora") g = &x;
    }
    for (const RegistroBitacora& r : p.bitacora) {
      const bool hallazgo = g != nullptr && g->hallazgo[g->i(r.ranura)] != 0;
      // Appended piece by piece: a row is written for every record in use.
      const std::string ranura = std::to_string(r.ranura);
      // Slot 7 of the EXT3 partition gets the id b-EXT3-7.
      out += "<tr id=\"b-";
      out += p.sistema;
      out += '-';
      out += ranura;
      out += '"';
      if (!r.rutas.empty()) {
        out += " data-entrada=\"";
        // The attribute holds a single path, so the last one is used, while json_entradas lists
        // the slot under every path of the record.
        out += texto(r.rutas.back());
        out += '"';
      }
      if (hallazgo) out += " class=\"h\"";
      out += "><td class=\"n\">";
      out += ranura;
      // Each pass closes the cell before it and opens its own; the last is closed with the row.
      for (const std::string* campo : {&r.operacion, &r.path, &r.contenido, &r.fecha}) {
        out += "</td><td>";
        out += texto(*campo);
      }
      out += "</td></tr>";
    }
    out += "</tbody></table></div></div>";
  }
  out += "</div></section>\n";
}

}  // namespace tovarn::mapa
