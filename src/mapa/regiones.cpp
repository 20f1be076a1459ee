// The page's first two sections: the whole image to scale, then each partition's regions.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mapa/secciones.h"

namespace tovarn::mapa {

namespace {

// Must agree with the 1000 written in the viewBox in Barra::escribir and with the division by 10
// that turns drawing units into percentages.
constexpr double kAncho = 1000;    // the bars' drawing width
constexpr double kMinimo = 3;      // the narrowest a part is drawn, so that it can be seen
constexpr double kConNombre = 60;  // the narrowest part that gets its name written on it

bool marcada(const std::vector<std::string>& marcas, const std::string& region) {
  return std::find(marcas.begin(), marcas.end(), region) != marcas.end();
}

std::string decimal(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.2f", v);
  return t;
}

// A bar of parts drawn to scale over the bytes [desde, desde + total), each with its
// byte range on hover and, where it is wide enough, its name written on it.
class Barra {
 public:
  // `total` divides every position and width, so it must be above zero.
  Barra(long long desde, long long total) : desde_(desde), total_(total) {}

  // Scales a part to the drawing width. Over a bar of 1000000 bytes from 0, a part at 500000 with
  // 100000 bytes gets x = 500 and w = 100; that passes the limit for a name, whose label sits at
  // 50% with a width of 10%. `inicio` is absolute, like the bar's own start.
  void parte(long long inicio, long long tamano, const std::string& clase,
             const std::string& atributos, const std::string& nombre) {
    double x = static_cast<double>(inicio - desde_) / static_cast<double>(total_) * kAncho;
    double w = static_cast<double>(tamano) / static_cast<double>(total_) * kAncho;
    double dibujo = std::max(kMinimo, w);
    // A part widened to the minimum near the right edge is pulled back inside: x = 999.9 with w =
    // 0.1 is drawn from 997 to 1000. Its neighbours do not move, so widened parts can overlap, and
    // the one added later is painted on top.
    x = std::min(x, kAncho - dibujo);
    // `atributos` follows the closing quote of the class directly, so it has to begin with a space
    // when it is not empty.
    rects_ += "<rect x=\"" + decimal(x) + "\" y=\"0\" width=\"" + decimal(dibujo) +
              "\" height=\"40\" class=\"" + clase + "\"" + atributos + "><title>" + nombre + "\n" +
              rango(inicio, tamano) + "</title></rect>";
    if (w >= kConNombre) {
      // Names are HTML laid over the drawing, not SVG text, because the SVG is stretched without
      // keeping its proportions and would distort the letters.
      nombres_ += "<span style=\"left:" + decimal(x / 10) + "%;width:" + decimal(w / 10) + "%\">" +
                  nombre + "</span>";
    }
  }
  void escribir(std::string& out) const {
    out += "<div class=\"barra\"><svg viewBox=\"0 0 1000 40\" preserveAspectRatio=\"none\">" +
           rects_ + "</svg><div class=\"nombres\">" + nombres_ + "</div></div>";
  }

 private:
  long long desde_;
  long long total_;
  std::string rects_;
  std::string nombres_;
};

// Offsets and sizes are written as plain digits, unlike the dotted numbers shown to the reader, so
// that they can be parsed.
std::string atributos_region(const Region& r) {
  return " data-particion=\"" + r.particion + "\" data-region=\"" + r.region + "\" data-inicio=\"" +
         std::to_string(r.inicio) + "\" data-tamano=\"" + std::to_string(r.tamano) + "\"";
}

// The third column is the last byte included, so a part at 0 with 512 bytes ends at 511. `extra`
// is inserted as markup, which lets callers pass tags.
std::string fila(const std::string& clase, const std::string& nombre, long long inicio,
                 long long tamano, const std::string& extra = "") {
  return "<tr><td><span class=\"sw " + clase + "\"></span>" + nombre + "</td><td class=\"n\">" +
         cifra(inicio) + "</td><td class=\"n\">" + cifra(inicio + tamano - 1) +
         "</td><td class=\"n\">" + cifra(tamano) + "</td><td>" + extra + "</td></tr>";
}

// Leaves the table open: callers append rows from fila() and then the closing tag. The fifth,
// untitled column is for `extra`.
constexpr const char* kCabezaTabla =
    "<table class=\"leyenda\"><tr><th>Parte</th><th>Primer byte</th><th>Último byte</th>"
    "<th>Bytes</th><th></th></tr>";

}  // namespace

void seccion_imagen(const Modelo& m, std::string& out) {
  out +=
      "<section id=\"imagen\"><h2>1. La imagen completa, a escala</h2><p>Cada parte muestra "
      "sus bytes al pasar el ratón; las muy pequeñas se dibujan con un ancho mínimo.</p>";
  Barra barra(0, m.tamano);
  struct Fila {
    long long inicio;
    std::string html;
  };
  // Rows are collected with their offsets because the disk's own regions are visited first and the
  // partitions afterwards, while the table must follow the order on disk.
  std::vector<Fila> filas;
  for (const Region& r : m.disco) {
    const std::string nombre = nombre_region("disco", r.region);
    barra.parte(r.inicio, r.tamano,
                "rg-" + r.region + (marcada(m.hallazgos_disco, r.region) ? " h" : ""),
                atributos_region(r), nombre);
    filas.push_back({r.inicio, fila("rg-" + r.region, nombre, r.inicio, r.tamano)});
  }
  for (const ParticionMapa& p : m.particiones_mapa) {
    const std::string nombre = "Partición " + titulo_particion(p);
    // The bar shows only the bytes the file system uses; the rest of the partition already appears
    // among the unused regions. The size the boot record gives is kept in data-tamano and in the
    // table text.
    barra.parte(p.inicio, p.usados, "particion p-" + p.sistema,
                " data-particion=\"" + p.sistema + "\" data-inicio=\"" + std::to_string(p.inicio) +
                    "\" data-tamano=\"" + std::to_string(p.tamano) + "\" data-usados=\"" +
                    std::to_string(p.usados) + "\"",
                nombre);
    filas.push_back({p.inicio, fila("p-" + p.sistema, nombre, p.inicio, p.usados,
                                    "el MBR le da " + cifra(p.tamano) + " bytes; " + p.sistema +
                                        " usa " + cifra(p.usados))});
  }
  barra.escribir(out);
  // The stable sort keeps a region of the disk ahead of a partition that starts at the same byte.
  std::stable_sort(filas.begin(), filas.end(),
                   [](const Fila& a, const Fila& b) { return a.inicio < b.inicio; });
  out += kCabezaTabla;
  for (const Fila& f : filas) out += f.html;
  out += "</table></section>\n";
}

void seccion_regiones(const Modelo& m, std::string& out) {
  out += "<section id=\"regiones\"><h2>2. Las regiones de cada partición, a escala</h2>";
  if (m.particiones_mapa.empty()) out += "<p>El disco no tiene particiones.</p>";
  out += "<div class=\"cols\">";
  for (const ParticionMapa& p : m.particiones_mapa) {
    out += "<div class=\"col\"><h3>" + titulo_particion(p) + "</h3>";
    // Each partition has its own scale, starting at its first byte and spanning the bytes it uses,
    // so widths cannot be compared between the two bars.
    Barra barra(p.inicio, p.usados);
    std::string tabla = kCabezaTabla;
    for (const Region& r : p.regiones) {
      const std::string clase = "rg-" + p.sistema + "-" + r.region;
      const std::string nombre = nombre_region(p.sistema, r.region);
      const bool mal = marcada(p.hallazgos_region, r.region);
      barra.parte(r.inicio, r.tamano, clase + (mal ? " h" : ""), atributos_region(r), nombre);
      std::string extra;
      // Only regions of numbered records have a grid; others, such as the superblock, leave this
      // text empty. A grid of 64 records of 128 bytes reads 64 × 128 bytes.
      for (const Grilla& g : p.grillas) {
        if (g.region == r.region) {
          extra = cifra(g.n) + " × " + cifra(g.tamano_registro) + " bytes";
        }
      }
      // Appended after the loop because the loop assigns `extra` and would overwrite the mark.
      if (mal) extra += " <b class=\"mal\">con hallazgos</b>";
      // The table gets the class without " h": the swatch keeps the region's colour as a key to
      // the bar, and the finding is told in words.
      tabla += fila(clase, nombre, r.inicio, r.tamano, extra);
    }
    barra.escribir(out);
    out += tabla + "</table></div>";
  }
  out += "</div></section>\n";
}

}  // namespace tovarn::mapa
