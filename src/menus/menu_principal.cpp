// The program's entry, the main menu and the shutdown banner.
#include "menus/menu_principal.h"

#include <iostream>

#include "menus/argumentos.h"
#include "menus/ayudas.h"
#include "imagen/errores.h"

namespace tovarn {

namespace {

constexpr const char* kLineaDosPuntos = "::::::::::::::::::::::::::::::::: ";

void banner_apagado(Consola& c) {
  c.salto();
  c.linea(kLineaDosPuntos);
  c.salto();
  c.salto();
  c.linea("Tovarn 51493 OS ");
  c.salto();
  c.linea("Apagando el sistema... ");
  c.salto();
  c.salto();
  c.linea(kLineaDosPuntos);
}

}  // namespace

int programa(int argc, char** argv, std::istream& entrada, std::ostream& salida, bool terminal) {
  int estado = 0;
  // Arguments handled here end the run with the status left in `estado`, before the console
  // exists, so neither the menu nor the banner follows.
  if (atender_argumentos(argc, argv, salida, std::cerr, estado)) return estado;
  // Declared outside the try, so that the banner can still be printed on it after an exception has
  // unwound the menus.
  Consola consola(entrada, salida, terminal);
  EntornoPosix entorno;
  Contexto ctx(consola, entorno);
  try {
    inicializacion(ctx);
    menu_principal(ctx);
  } catch (const SalidaPrograma& s) {
    salida.flush();
    return s.estado;
  } catch (const FinDeEntrada&) {
    // The dialogue in progress is abandoned; the run ends as after "Salir".
  }
  banner_apagado(consola);
  salida.flush();
  return 0;
}

void menu_principal(Contexto& ctx) {
  Consola& c = ctx.consola;
  for (;;) {
    c.salto();
    c.linea(kLineaDosPuntos);
    c.linea("Tovarn 51493 OS ");
    c.linea(kLineaDosPuntos);
    c.linea("1. Crear Disco ");
    c.linea("2. Listar Discos ");
    c.linea("3. Salir ");
    // Each break leaves only the switch, so the menu shows again after a dialogue or a wrong
    // number; 3 returns, and exceptions pass through to `programa`.
    switch (c.leer_numero()) {
      case 1:
        crear_disco(ctx);
        break;
      case 2:
        listar_discos(ctx);
        break;
      case 3:
        c.salto();
        c.linea("saliendo.. ");
        return;
      default:
        c.linea("Error.. ");
    }
  }
}

}  // namespace tovarn
