// The yes-or-no question and the credential word, asked again until answered well.
#include "menus/fat_preguntas.h"
#include "registros/fat.h"

namespace tovarn::fat_interno {

int preguntar_si_no(Consola& consola, std::string_view pregunta) {
  for (;;) {
    consola.linea(pregunta);
    consola.linea("1. Si");
    consola.linea("2. No");
    int opcion = consola.leer_numero();
    if (opcion == 1 || opcion == 2) return opcion;
    consola.linea("Error");
  }
}

std::string leer_credencial(Consola& consola, std::string_view pregunta, bool secreto) {
  for (;;) {
    consola.linea(pregunta);
    std::string palabra = secreto ? consola.leer_secreto() : consola.leer_palabra();
    if (palabra.size() > kCredencialMaxima) {
      consola.linea("Maximo 51 caracteres");
    } else if (palabra.find('\0') != std::string::npos) {
      // No text field can hold a NUL byte.
      consola.linea("Texto no valido");
    } else {
      return palabra;
    }
  }
}

}  // namespace tovarn::fat_interno
