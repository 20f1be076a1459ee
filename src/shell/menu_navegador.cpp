// The navigators' shared option groups and file view.
#include "shell/menu_navegador.h"

#include "shell/ayudas.h"

namespace tovarn {

// Prints the numbered options and the file screen that navigators share. The option printer only
// displays, leaving the choice to its caller, while the file view also reads the answer. With f =
// 3, the folder options are 3 to 6 and the file options 7 to 10.
void imprimir_opciones_navegador(Consola& c, int f) {
  c.linea("\nDirectorios");
  c.escribir(formato("%d. Crear directorio\n", f));
  c.escribir(formato("%d. Eliminar directorio\n", f + 1));
  c.escribir(formato("%d. Listar directorio recursivo\n", f + 2));
  c.escribir(formato("%d. Buscar directorio\n", f + 3));
  c.linea("\nArchivos");
  c.escribir(formato("%d. Crear y guardar archivo\n", f + 4));
  c.escribir(formato("%d. Eliminar archivo\n", f + 5));
  c.escribir(formato("%d. Renombrar archivo\n", f + 6));
  c.escribir(formato("%d. Buscar archivo\n", f + 7));
}

bool vista_de_archivo(Consola& c, std::string_view contenido) {
  c.linea("Contenido:\n----------\n");
  c.escribir(contenido);
  c.escribir("\n\n----------\n");
  c.linea("\nArchivos");
  c.escribir(formato("%d. Editar \n", 1));
  c.linea("\nMas");
  c.escribir(formato("%d. Regresar \n", 2));
  // `leer_opcion` asks again until it gets 1 or 2, so anything other than 1 here means return.
  if (c.leer_opcion(2) == 1) return true;
  c.linea("Regresando...");
  return false;
}

}  // namespace tovarn
