// The navigators' shared menu text, option groups and file view.
#include "menus/menu_navegador.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

namespace tovarn {

char* TextoMenu::numero_largo(char* p, long long n) {
  return std::to_chars(p, p + kNumero, n).ptr;
}

void TextoMenu::grupo(std::string_view texto) {
  char* p = texto_.reservar(texto.size() + 2);
  *p++ = '\n';
  if (!texto.empty()) std::memcpy(p, texto.data(), texto.size());
  p += texto.size();
  *p++ = '\n';
  texto_.hasta(p);
}

void TextoMenu::opciones_navegador(long long f) {
  grupo("Directorios");
  opcion(f, "Crear directorio");
  opcion(f + 1, "Eliminar directorio");
  opcion(f + 2, "Listar directorio recursivo");
  opcion(f + 3, "Buscar directorio");
  grupo("Archivos");
  opcion(f + 4, "Crear y guardar archivo");
  opcion(f + 5, "Eliminar archivo");
  opcion(f + 6, "Renombrar archivo");
  opcion(f + 7, "Buscar archivo");
}

bool vista_de_archivo(Consola& c, std::string_view contenido) {
  c.linea("Contenido:\n----------\n");
  c.escribir(contenido);
  c.escribir("\n\n----------\n");
  c.linea("\nArchivos");
  c.escribir("1. Editar \n");
  c.linea("\nMas");
  c.escribir("2. Regresar \n");
  if (c.leer_opcion(2) == 1) return true;
  c.linea("Regresando...");
  return false;
}

}  // namespace tovarn
