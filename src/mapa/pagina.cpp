// The page writer: the document's frame, its heading, the findings and what every part
// shares (numbers, byte ranges, names).
#include "mapa/pagina.h"

#include <vector>

#include "mapa/secciones.h"
#include "registros/texto.h"

namespace tovarn::mapa {

// Groups digits in threes with dots, counting from the right: 1234567 has 7 digits, so dots go
// before positions 1 and 4, giving 1.234.567. The sign is set aside first so that it does not
// count as a digit. The script's own `cifra` writes numbers the same way.
std::string cifra(long long n) {
  std::string d = std::to_string(n < 0 ? -n : n);
  std::string r;
  for (std::size_t i = 0; i < d.size(); ++i) {
    // Without the test on `i`, a number whose length is a multiple of three, such as 123456, would
    // begin with a dot.
    if (i != 0 && (d.size() - i) % 3 == 0) r += '.';
    r += d[i];
  }
  return n < 0 ? "-" + r : r;
}

// The last byte is inclusive, hence the - 1: a start of 512 and a size of 1024 read as bytes
// 512–1.535 (1.024 bytes).
std::string rango(long long inicio, long long tamano) {
  return "bytes " + cifra(inicio) + "–" + cifra(inicio + tamano - 1) + " (" + cifra(tamano) +
         " bytes)";
}

// Looks up the pair, not the region alone, since "bitacora" belongs to both file systems. A new
// region needs a row here to get a readable title.
std::string nombre_region(std::string_view particion, std::string_view region) {
  struct Nombre {
    std::string_view particion, region, nombre;
  };
  static constexpr Nombre kNombres[] = {
      {"disco", "cabecera", "Cabecera del disco"},
      {"disco", "mbr", "Registro de arranque (MBR)"},
      {"disco", "libre", "Sin usar"},
      {"EXT3", "superbloque", "Superbloque"},
      {"EXT3", "bitmap_inodos", "Mapa de bits de inodos"},
      {"EXT3", "bitmap_bloques", "Mapa de bits de bloques"},
      {"EXT3", "inodos", "Tabla de inodos"},
      {"EXT3", "bloques", "Bloques de datos"},
      {"EXT3", "bitacora", "Bitácora"},
      {"FAT", "boot", "Boot"},
      {"FAT", "tablas", "Tabla de entradas"},
      {"FAT", "datos", "Registros de datos"},
      {"FAT", "bitacora", "Bitácora"},
  };
  for (const Nombre& n : kNombres) {
    if (n.particion == particion && n.region == region) return std::string(n.nombre);
  }
  // An unlisted pair falls back to its internal region name.
  return std::string(region);
}

std::string titulo_particion(const ParticionMapa& p) {
  return p.sistema + (p.activa ? " · activa" : " · espejo (PARTICION RAID)");
}

// Builds the fragment that desde_fragmento in the page's script decodes. Bytes outside the plain
// set become %XX, so "/mis docs" gives #ruta=/mis%20docs, while slashes stay legible.
std::string enlace(std::string_view ruta) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string r = "#ruta=";
  for (char c : ruta) {
    // `char` may be signed; without the cast, a byte above 127 could give a negative index into
    // kHex.
    const auto b = static_cast<unsigned char>(c);
    const bool simple = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                        (b >= '0' && b <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                        c == '~';
    if (simple) {
      r += c;
    } else {
      r += '%';
      r += kHex[b >> 4];
      r += kHex[b & 15];
    }
  }
  return r;
}

void seccion_hallazgos(const Modelo& m, long long problemas, std::string& out) {
  out += "<section id=\"hallazgos\"><h2>6. Hallazgos del verificador</h2>";
  if (problemas == 0) {
    out += "<p class=\"sano\">El verificador no encontró ningún problema: el disco está sano.</p>";
  } else {
    out += "<p>" + cifra(problemas) + (problemas == 1 ? " problema" : " problemas") +
           ", marcados en rojo en los registros, regiones y entradas que nombran.</p>"
           "<ol class=\"hallazgos\">";
    // The model keeps texts as raw bytes, so each line passes through texto() before it enters the
    // markup.
    for (const std::string& h : m.hallazgos) out += "<li>" + texto(h) + "</li>";
    out += "</ol>";
  }
  out += "</section>";
}

std::string escribir_pagina(const Modelo& m, long long problemas) {
  const std::string nombre = texto(m.nombre);
  std::string out;
  // Only a capacity hint of 2 MiB to spare reallocations; a longer page still grows as needed.
  out.reserve(2 << 20);
  // The policy blocks every load and permits only inline style and script, so an image, font or
  // file added to the page by reference would not appear.
  out +=
      "<!DOCTYPE html>\n<html lang=\"es\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">"
      "<meta name=\"viewport\" content=\"width=device-width\"><title>Mapa del disco " +
      nombre + "</title><style>" + kEstilo + "</style></head>\n";
  // The shift drops the fraction: 1572864 bytes show as 1 MB, with the exact count beside it. The
  // pieces of `resumen` are finished markup and are joined without further escaping.
  std::vector<std::string> resumen{cifra(m.tamano >> 20) + " MB (" + cifra(m.tamano) + " bytes)"};
  if (m.particiones_mapa.empty()) resumen.emplace_back("sin particiones");
  for (const ParticionMapa& p : m.particiones_mapa) {
    resumen.push_back((p.activa ? "activa: " : "espejo (PARTICION RAID): ") + p.sistema);
  }
  resumen.push_back(problemas == 0 ? "<span class=\"sano\">sano</span>"
                                   : "<a class=\"mal\" href=\"#hallazgos\">" + cifra(problemas) +
                                         (problemas == 1 ? " problema" : " problemas") + "</a>");
  // Both attributes start empty for the script, which records its errors in one and the selected
  // path in the other.
  out += "<body data-errores=\"\" data-seleccion=\"\"><header><h1>Mapa del disco <b>" + nombre +
         "</b></h1><p class=\"resumen\">";
  bool primero = true;
  for (const std::string& r : resumen) {
    separar(out, primero, " · ");
    out += r;
  }
  out +=
      "</p><div id=\"seleccion\">Elija una entrada de los árboles (parte 4) para ver dónde "
      "están sus registros.</div></header>\n<main>";
  // The calls follow the numbers in the section headings, and the text above sends the reader to
  // part 4, so moving a section means changing those texts too.
  seccion_imagen(m, out);
  seccion_regiones(m, out);
  seccion_registros(m, out);
  seccion_arboles(m, out);
  seccion_bitacoras(m, out);
  seccion_hallazgos(m, problemas, out);
  // The data block must precede the script, which parses it as soon as it runs. The braces are
  // written here, so the two helpers supply only members, read there as `datos.det` and
  // `datos.ent`.
  out += "</main><div id=\"globo\" hidden></div>\n<script type=\"application/json\" id=\"datos\">{";
  out += json_detalles(m) + "," + json_entradas(m);
  out += "}</script>\n<script>";
  // Placed after all sections because the script looks up grids and trees immediately, without
  // waiting for a load event.
  out += kGuion;
  out += "</script></body></html>\n";
  return out;
}

}  // namespace tovarn::mapa
