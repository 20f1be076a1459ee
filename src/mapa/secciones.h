// The parts of the page, each written onto the end of a string, and what they share.
#pragma once

#include <string>
#include <string_view>

#include "mapa/escape.h"
#include "mapa/modelo.h"

namespace tovarn::mapa {

// An image text as HTML text or attribute value: made readable, then escaped.
inline std::string texto(std::string_view crudo) {
  return html(legible(crudo));
}
// The same as a JSON string.
inline std::string json_texto(std::string_view crudo) {
  return json(legible(crudo));
}

// Appends `entre` to `out` before every item of a list but the first.
inline void separar(std::string& out, bool& primero, const char* entre = ",") {
  if (!primero) out += entre;
  primero = false;
}

// A number with its thousands grouped ("4.194.304").
std::string cifra(long long n);
// "bytes A–B (N bytes)" for a range of the image.
std::string rango(long long inicio, long long tamano);
// What the page calls a region ("Tabla de inodos").
std::string nombre_region(std::string_view particion, std::string_view region);
// A partition's heading: "EXT3 · activa" or "FAT · espejo (PARTICION RAID)".
std::string titulo_particion(const ParticionMapa& p);
// A path as the fragment of a link to it: "#ruta=" and the path, percent-encoded.
std::string enlace(std::string_view ruta_legible);

// 1: the whole image to scale; 2: each partition's regions to scale.
void seccion_imagen(const Modelo& m, std::string& out);
void seccion_regiones(const Modelo& m, std::string& out);
// 3: every record as a cell of a grid.
void seccion_registros(const Modelo& m, std::string& out);
// 4: the folder trees side by side.
void seccion_arboles(const Modelo& m, std::string& out);
// 5: each journal as a table.
void seccion_bitacoras(const Modelo& m, std::string& out);
// 6: the verifier's findings.
void seccion_hallazgos(const Modelo& m, long long problemas, std::string& out);

// The data the page's script reads, as JSON members: "det" (the hover text of every
// record in use, by grid and number) and "ent" (for every path, the records of each
// partition that it owns or that its journal records are).
std::string json_detalles(const Modelo& m);
std::string json_entradas(const Modelo& m);

// The page's style sheet and script.
extern const char* const kEstilo;
extern const char* const kGuion;

}  // namespace tovarn::mapa
