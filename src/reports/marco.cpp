// The report frame and the report file's path.
#include "reports/marco.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "disk/mbr.h"
#include "reports/reportes.h"
#include "shell/ayudas.h"

namespace tovarn {

// Works out a report's path from the disk and the clock, then writes the report there between the
// user's messages. The two functions share `ctx.g`: the first leaves the path in
// `directorio_reporte`, and the second picks it up from there.
void set_disco_reporte(Contexto& ctx, std::string_view nombre, const Disco& disco) {
  set_disco(ctx, disco.texto(Disco::nombre));
  Mbr mbr;
  {
    // `set_disco` must have run, since it sets the path opened here. The block ends the image
    // object's life once the MBR is read.
    Imagen img(ctx.entorno.abrir(ctx.g.directorio));
    mbr = leer_mbr(img);
  }
  // Must precede the formatting below, which puts `ctx.g.fecha` in the file name.
  settime_reporte(ctx);
  const char* plantilla =
      mbr.es(Mbr::sistema_archivos, "EXT3") ? "%sEXT3%s_%s_%s.txt" : "%sFAT%s_%s_%s.txt";
  ctx.g.directorio_reporte = formato(plantilla, sistema_reporte, disco.texto(Disco::nombre).c_str(),
                                     std::string(nombre).c_str(), ctx.g.fecha.c_str());
}

void escribir_reporte(Contexto& ctx, const Disco& disco, std::string_view nombre,
                      const std::function<void(std::ostream&)>& contenido) {
  Consola& c = ctx.consola;
  set_disco_reporte(ctx, nombre, disco);
  const std::string ruta = ctx.g.directorio_reporte;
  std::ofstream archivo(ruta, std::ios::binary | std::ios::trunc);
  if (!archivo) {
    c.escribir(formato("Error: no se pudo crear el reporte %s\n", ruta.c_str()));
    c.esperar_tecla();
    return;
  }
  c.linea("Reporte creado en:\n-------------");
  c.escribir(formato("%s\n-------------\n", ruta.c_str()));
  c.linea("Presione una tecla para continuar...");
  try {
    contenido(archivo);
    archivo.close();
  } catch (...) {
    // Closed before removal so that no buffered output is still pending when the file goes.
    archivo.close();
    std::remove(ruta.c_str());
    throw;
  }
  c.esperar_tecla();
}

}  // namespace tovarn
