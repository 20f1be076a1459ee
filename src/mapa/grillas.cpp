// The page's third section: every record of each region as a cell of a grid, and the hover
// texts of the records in use.
#include <string>

#include "mapa/secciones.h"

namespace tovarn::mapa {

namespace {

// Grids of up to this many records draw one cell per record; larger ones one cell per
// run of records, about kCeldasTramos of them, each shaded by the share in use.
constexpr long long kCeldasMaximas = 4096;
constexpr long long kCeldasTramos = 1024;

long long por_celda(const Grilla& g) {
  return g.n <= kCeldasMaximas ? 1 : (g.n + kCeldasTramos - 1) / kCeldasTramos;
}

long long usados(const Grilla& g) {
  long long u = 0;
  for (unsigned char x : g.usado) u += x;
  return u;
}

void celdas_por_registro(const ParticionMapa& p, const Grilla& g, std::string& out) {
  const std::string comun =
      "<i data-particion=\"" + g.particion + "\" data-region=\"" + g.region + "\" data-registro=\"";
  for (long long k = 1; k <= g.n; ++k) {
    const std::size_t i = g.i(k);
    out += comun;
    out += std::to_string(k);
    out += g.usado[i] != 0 ? "\" data-estado=\"usado\"" : "\" data-estado=\"libre\"";
    if (g.dueno[i] != 0) {
      out +=
          " data-ruta=\"" + texto(p.entradas[static_cast<std::size_t>(g.dueno[i] - 1)].ruta) + "\"";
    }
    if (g.hallazgo[i] != 0) out += " class=\"h\"";
    out += "></i>";
  }
}

void celdas_por_tramo(const Grilla& g, long long por, std::string& out) {
  for (long long desde = 1; desde <= g.n; desde += por) {
    const long long hasta = std::min(g.n, desde + por - 1);
    long long en_uso = 0;
    bool hallazgo = false;
    for (long long k = desde; k <= hasta; ++k) {
      en_uso += g.usado[g.i(k)];
      hallazgo = hallazgo || g.hallazgo[g.i(k)] != 0;
    }
    // Five shades: none in use, up to a third, up to two thirds, more, all.
    const long long total = hasta - desde + 1;
    const int tono = en_uso == 0       ? 0
                     : en_uso == total ? 4
                                       : 1 + static_cast<int>(3 * en_uso / total);
    // Appended piece by piece: a cell is written for every run of records.
    out += "<i data-particion=\"";
    out += g.particion;
    out += "\" data-region=\"";
    out += g.region;
    out += "\" data-desde=\"";
    out += std::to_string(desde);
    out += "\" data-hasta=\"";
    out += std::to_string(hasta);
    out += "\" data-usados=\"";
    out += std::to_string(en_uso);
    out += "\" class=\"u";
    out += static_cast<char>('0' + tono);
    out += hallazgo ? " h\"></i>" : "\"></i>";
  }
}

// Each line of a hover text made readable, the line ends kept.
std::string lineas_legibles(const std::string& d) {
  std::string r;
  std::size_t pos = 0;
  for (;;) {
    std::size_t fin = d.find('\n', pos);
    r += legible(std::string_view(d).substr(pos, fin == std::string::npos ? fin : fin - pos));
    if (fin == std::string::npos) return r;
    r += '\n';
    pos = fin + 1;
  }
}

}  // namespace

void seccion_registros(const Modelo& m, std::string& out) {
  out +=
      "<section id=\"registros\"><h2>3. Cada registro, usado o libre</h2><p class=\"leyenda\">"
      "<span class=\"sw libre\"></span>libre <span class=\"sw uso\"></span>en uso sin entrada "
      "<span class=\"sw bit\"></span>ranura de bitácora en uso <span class=\"sw h\"></span>con "
      "hallazgo · los registros de una entrada llevan su color, el mismo en las dos particiones. "
      "Las regiones grandes muestran un cuadro por tramo de registros, más oscuro cuanto más "
      "usado.</p><div class=\"cols\">";
  for (const ParticionMapa& p : m.particiones_mapa) {
    out += "<div class=\"col\"><h3>" + titulo_particion(p) + "</h3>";
    for (const Grilla& g : p.grillas) {
      const long long por = por_celda(g);
      out += "<h4>" + g.titulo + " <small>" + cifra(g.n) + " registros de " +
             cifra(g.tamano_registro) + " bytes, " + cifra(usados(g)) + " en uso" +
             (por > 1 ? ", " + cifra(por) + " por cuadro" : "") + "</small></h4>";
      out += "<div class=\"g\" data-grilla=\"" + g.particion + " " + g.region +
             "\" data-nombre=\"" + g.registro + "\" data-titulo=\"" + g.titulo + "\" data-base=\"" +
             std::to_string(g.inicio) + "\" data-paso=\"" + std::to_string(g.tamano_registro) +
             "\" data-por=\"" + std::to_string(por) + "\">";
      if (por == 1) {
        celdas_por_registro(p, g, out);
      } else {
        celdas_por_tramo(g, por, out);
      }
      out += "</div>";
    }
    out += "</div>";
  }
  out += "</div></section>\n";
}

std::string json_detalles(const Modelo& m) {
  std::string out = "\"det\":{";
  bool primera = true;
  for (const ParticionMapa& p : m.particiones_mapa) {
    for (const Grilla& g : p.grillas) {
      if (por_celda(g) != 1) continue;
      separar(out, primera);
      out += "\"" + g.particion + " " + g.region + "\":{";
      bool primero = true;
      for (const auto& [k, d] : g.detalle) {
        separar(out, primero);
        out += '"';
        out += std::to_string(k);
        out += "\":";
        out += json(lineas_legibles(d));
      }
      out += "}";
    }
  }
  return out + "}";
}

}  // namespace tovarn::mapa
