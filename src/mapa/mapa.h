// The picture of a disk: one self-contained HTML page that shows where everything of
// the image lies (its parts to scale, every record of both file systems with its state
// and owner, both folder trees, both journals and the verifier's findings).
//
// It reads sistema/NOMBRE as the verifier does, read-only under a shared lock, and
// prints nothing itself: the page comes back as text and is written as reports are.
#pragma once

#include <string>
#include <string_view>

#include "imagen/imagen.h"
#include "verificador/verificador.h"

namespace tovarn {

struct Mapa {
  // How reading went, with the verifier's verdicts and reasons: the page is drawn for
  // kSano and kConProblemas only (a damaged disk is drawn, its damage marked).
  Verificacion verificacion;
  std::string pagina;
};

// Reads disk `nombre` of the store through `entorno` (refusing what --verificar refuses:
// a name that is not a disk's, a missing image, one that is not a disk image or is held
// by another process) and draws its page. The image is closed when it returns.
Mapa dibujar_mapa(const std::string& nombre, EntornoImagenes& entorno);

// Where the page of disk `nombre` goes: "reporte/NOMBRE_mapa.html".
std::string ruta_mapa(const std::string& nombre);

// Writes the page into a new temporary file beside `ruta` made through `entorno`, which
// then takes the path's place (never written through a link). False when it could not
// be created, written whole or put in place; an earlier page there then stays.
bool escribir_mapa(EntornoImagenes& entorno, const std::string& ruta, std::string_view pagina);

}  // namespace tovarn
