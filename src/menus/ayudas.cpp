// The run's date stamp, the image path and the store's start-up check.
#include "menus/ayudas.h"

#include <dirent.h>
#include <sys/stat.h>

#include "imagen/errores.h"

namespace tovarn {

// Overwrites the one stamp the run shares. settime_reporte writes the same field in its own
// format, so the stamp is taken again right before each use.
void settime(Contexto& ctx) {
  ctx.g.fecha = fecha_actual();
}

void settime_reporte(Contexto& ctx) {
  ctx.g.fecha = formato_fecha_reporte(momento_actual());
}

// Plain concatenation: the name is not checked here.
void set_disco(Contexto& ctx, std::string_view nombre) {
  ctx.g.directorio = std::string(sistema) + std::string(nombre);
}

bool asegurar_directorio(Contexto& ctx, const char* directorio) {
  for (int intento = 0; intento < 5; ++intento) {
    // Opening comes first because mkdir fails on a directory that already exists. One that appears
    // between the two calls is found on the next try.
    if (DIR* d = ::opendir(directorio)) {
      ::closedir(d);
      return true;
    }
    if (::mkdir(directorio, 0777) == 0) return true;
    ctx.consola.escribir("no");
  }
  ctx.consola.salto();
  return false;
}

void inicializacion(Contexto& ctx) {
  if (!asegurar_directorio(ctx, sistema)) {
    ctx.consola.linea("No se pudo crear el directorio sistema/");
    throw SalidaPrograma(1);
  }
}

}  // namespace tovarn
