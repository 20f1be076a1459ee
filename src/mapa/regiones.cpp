// Parts 1 and 2 of the page: the whole image to scale, then each partition's regions.
#include <algorithm>
#include <string>
#include <vector>

#include "mapa/secciones.h"

namespace tovarn::mapa {

namespace {

constexpr double kAncho = 1000;  // the bars' drawing width
constexpr double kMinimo = 2;    // the narrowest a part is drawn, so that it can be seen

bool marcada(const std::vector<std::string>& marcas, const std::string& region) {
  return std::find(marcas.begin(), marcas.end(), region) != marcas.end();
}

// One part of a bar: its rectangle, to scale in [desde, desde + total), with the data
// attributes given and its byte range on hover.
void parte(std::string& out, long long desde, long long total, long long inicio, long long tamano,
           const std::string& clase, const std::string& atributos, const std::string& titulo) {
  double x = static_cast<double>(inicio - desde) / static_cast<double>(total) * kAncho;
  double w = std::max(kMinimo, static_cast<double>(tamano) / static_cast<double>(total) * kAncho);
  x = std::min(x, kAncho - w);
  out += "<rect x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" + std::to_string(w) +
         "\" height=\"40\" class=\"" + clase + "\"" + atributos + "><title>" + titulo + "\n" +
         rango(inicio, tamano) + "</title></rect>";
}

std::string atributos_region(const Region& r) {
  return " data-particion=\"" + r.particion + "\" data-region=\"" + r.region + "\" data-inicio=\"" +
         std::to_string(r.inicio) + "\" data-tamano=\"" + std::to_string(r.tamano) + "\"";
}

void fila(std::string& out, const std::string& clase, const std::string& nombre, long long inicio,
          long long tamano, const std::string& extra = "") {
  out += "<tr><td><span class=\"sw " + clase + "\"></span>" + nombre + "</td><td class=\"n\">" +
         cifra(inicio) + "</td><td class=\"n\">" + cifra(inicio + tamano - 1) +
         "</td><td class=\"n\">" + cifra(tamano) + "</td><td>" + extra + "</td></tr>";
}

constexpr const char* kCabezaTabla =
    "<table class=\"leyenda\"><tr><th>Parte</th><th>Primer byte</th><th>Último byte</th>"
    "<th>Bytes</th><th></th></tr>";

}  // namespace

void seccion_imagen(const Modelo& m, std::string& out) {
  out +=
      "<section id=\"imagen\"><h2>1. La imagen completa, a escala</h2><p>Cada parte muestra "
      "sus bytes al pasar el ratón. Las partes muy pequeñas se dibujan con un ancho mínimo.</p>"
      "<svg class=\"barra\" viewBox=\"0 0 1000 40\" preserveAspectRatio=\"none\">";
  std::vector<std::string> filas;
  for (const Region& r : m.disco) {
    std::string clase = "rg-" + r.region + (marcada(m.hallazgos_disco, r.region) ? " h" : "");
    parte(out, 0, m.tamano, r.inicio, r.tamano, clase, atributos_region(r),
          nombre_region("disco", r.region));
  }
  for (const ParticionMapa& p : m.particiones_mapa) {
    std::string titulo = "Partición " + titulo_particion(p) + ": " + p.sistema + " usa " +
                         cifra(p.usados) + " de sus " + cifra(p.tamano) + " bytes";
    parte(out, 0, m.tamano, p.inicio, p.usados, "particion p-" + p.sistema,
          " data-particion=\"" + p.sistema + "\" data-inicio=\"" + std::to_string(p.inicio) +
              "\" data-tamano=\"" + std::to_string(p.tamano) + "\" data-usados=\"" +
              std::to_string(p.usados) + "\"",
          titulo);
  }
  out += "</svg>";
  out += kCabezaTabla;
  // The parts in the order they lie.
  struct Fila {
    long long inicio;
    std::string html;
  };
  std::vector<Fila> orden;
  for (const Region& r : m.disco) {
    std::string f;
    fila(f, "rg-" + r.region, nombre_region("disco", r.region), r.inicio, r.tamano);
    orden.push_back({r.inicio, f});
  }
  for (const ParticionMapa& p : m.particiones_mapa) {
    std::string f;
    fila(f, "p-" + p.sistema, "Partición " + titulo_particion(p), p.inicio, p.usados,
         "el registro de arranque la pone en el byte " + cifra(p.inicio) + " y le da " +
             cifra(p.tamano) + " bytes; " + p.sistema + " usa " + cifra(p.usados));
    orden.push_back({p.inicio, f});
  }
  std::stable_sort(orden.begin(), orden.end(),
                   [](const Fila& a, const Fila& b) { return a.inicio < b.inicio; });
  for (const Fila& f : orden) out += f.html;
  out += "</table></section>\n";
}

void seccion_regiones(const Modelo& m, std::string& out) {
  out += "<section id=\"regiones\"><h2>2. Las regiones de cada partición, a escala</h2>";
  if (m.particiones_mapa.empty()) out += "<p>El disco no tiene particiones.</p>";
  out += "<div class=\"cols\">";
  for (const ParticionMapa& p : m.particiones_mapa) {
    out += "<div class=\"col\"><h3>" + titulo_particion(p) +
           "</h3><svg class=\"barra\" viewBox=\"0 0 1000 40\" preserveAspectRatio=\"none\">";
    for (const Region& r : p.regiones) {
      std::string clase =
          "rg-" + p.sistema + "-" + r.region + (marcada(p.hallazgos_region, r.region) ? " h" : "");
      parte(out, p.inicio, p.usados, r.inicio, r.tamano, clase, atributos_region(r),
            nombre_region(p.sistema, r.region));
    }
    out += "</svg>";
    out += kCabezaTabla;
    for (const Region& r : p.regiones) {
      std::string extra;
      for (const Grilla& g : p.grillas) {
        if (g.region == r.region) {
          extra = cifra(g.n) + " registros de " + cifra(g.tamano_registro) + " bytes";
        }
      }
      if (marcada(p.hallazgos_region, r.region)) extra += " <b class=\"mal\">con hallazgos</b>";
      fila(out, "rg-" + p.sistema + "-" + r.region, nombre_region(p.sistema, r.region), r.inicio,
           r.tamano, extra);
    }
    out += "</table></div>";
  }
  out += "</div></section>\n";
}

}  // namespace tovarn::mapa
