// The navigators' shared menu text and file view.
#include "menus/menu_navegador.h"

#include <cstring>

namespace tovarn {

void TextoMenu::grupo(std::string_view texto) {
  // Two bytes more than the title, for the line breaks around it: "Mas" reserves 5.
  char* p = texto_.reservar(texto.size() + 2);
  *p++ = '\n';
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!texto.empty()) std::memcpy(p, texto.data(), texto.size());
  p += texto.size();
  *p++ = '\n';
  texto_.hasta(p);
}

bool vista_de_archivo(Consola& c, std::string_view contenido) {
  c.linea("Contenido:\n----------\n");
  c.escribir(contenido);
  c.escribir("\n\n----------\n");
  c.linea("\nArchivos");
  c.escribir("1. Editar \n");
  c.linea("\nMas");
  c.escribir("2. Regresar \n");
  // Any answer but 1 counts as going back.
  if (c.leer_opcion(2) == 1) return true;
  c.linea("Regresando...");
  return false;
}

}  // namespace tovarn
