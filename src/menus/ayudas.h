// The run's date stamp, the image path and the store's start-up check.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "menus/contexto.h"
#include "registros/disco.h"
#include "registros/fechas.h"
#include "registros/texto.h"

namespace tovarn {

// The run must end at once with the given exit status (a store that cannot be made).
class SalidaPrograma : public std::exception {
 public:
  explicit SalidaPrograma(int estado) : estado(estado) {}
  const char* what() const noexcept override { return "salida del programa"; }
  int estado;
};

// The separator line of the store's and the disk's menus and dialogues (22 asterisks).
inline constexpr const char* kLineaEstrellas = "**********************";

// fecha <- "%d/%m/%y %H:%M" of the current moment (every date stored in an image).
void settime(Contexto& ctx);
// fecha <- "%d_%m_%y-%H_%M" of the current moment (report file names).
void settime_reporte(Contexto& ctx);
// directorio <- "sistema/" followed by the name.
void set_disco(Contexto& ctx, std::string_view nombre);

// Makes sure a directory exists, creating it with permissions 0777: at most five
// tries, "no" printed after each failure. Returns false when all five failed (a line
// end has then been printed).
bool asegurar_directorio(Contexto& ctx, const char* directorio);

// Start-up: makes sure "sistema/" exists; when it cannot be made, prints
// "No se pudo crear el directorio sistema/" and throws SalidaPrograma(1).
void inicializacion(Contexto& ctx);

}  // namespace tovarn
