// The page writer: the whole HTML document for a disk's model.
#pragma once

#include <string>

#include "mapa/modelo.h"

namespace tovarn::mapa {

// One self-contained HTML page (inline SVG, CSS and script; nothing loaded from
// elsewhere, so that it works from file://) with the six parts of the picture, after
// the verifier found `problemas` problems.
std::string escribir_pagina(const Modelo& m, long long problemas);

}  // namespace tovarn::mapa
