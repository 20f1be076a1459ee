// Printing what became of a disk's picture.
#include "menus/mapa.h"

#include "disco/almacen.h"
#include "mapa/mapa.h"
#include "menus/ayudas.h"
#include "menus/contexto.h"
#include "menus/verificar.h"
#include "registros/texto.h"

namespace tovarn {

int mapa_en_consola(const std::string& nombre, Consola& c, EntornoImagenes& entorno) {
  Mapa m = dibujar_mapa(nombre, entorno);
  // A disk with problems is still drawn; any verdict but these two returns here, before reporte/
  // is created or a page written.
  if (m.verificacion.veredicto != Veredicto::kSano &&
      m.verificacion.veredicto != Veredicto::kConProblemas) {
    return informar_no_verificable(nombre, m.verificacion, c);
  }
  Contexto ctx(c, entorno);
  if (!asegurar_directorio(ctx, sistema_reporte)) {
    c.linea("No se pudo crear el directorio reporte/");
    return kVerificacionImposible;
  }
  // The path is kept because it serves to write the page, to name it in the error and, on success,
  // as the line printed.
  const std::string ruta = ruta_mapa(nombre);
  if (!escribir_mapa(entorno, ruta, m.pagina)) {
    c.escribir(formato("Error: no se pudo crear el reporte %s\n", ruta.c_str()));
    return kVerificacionImposible;
  }
  c.escribir(ruta + "\n");
  return 0;
}

// The environment is a local that lasts for the whole call it is lent to.
int mapa_en_consola(const std::string& nombre, Consola& consola) {
  EntornoPosix entorno;
  return mapa_en_consola(nombre, consola, entorno);
}

}  // namespace tovarn
