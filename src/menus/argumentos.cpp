// Serving the command-line options.
#include "menus/argumentos.h"

#include <sstream>
#include <string>

#include "consola/consola.h"
#include "menus/mapa.h"
#include "menus/reparar.h"
#include "menus/verificar.h"

namespace tovarn {

namespace {

// Goes to two places: the error stream after a misuse, and the normal output as the first lines of
// the help, ahead of kAyuda.
constexpr const char* kUso =
    "Uso: tovarn [--verificar NOMBRE | --reparar NOMBRE | --mapa NOMBRE | --help | --version]\n";

constexpr const char* kAyuda =
    "Simula discos duros con un sistema de archivos EXT3 y otro FAT que lo refleja.\n"
    "Sin opciones inicia el programa interactivo; los discos son archivos en sistema/\n"
    "y los reportes se escriben en reporte/, ambos bajo el directorio actual.\n"
    "\n"
    "Opciones:\n"
    "  --verificar NOMBRE  comprueba el disco sistema/NOMBRE sin modificarlo: una linea\n"
    "                      por cada problema encontrado y al final un resumen\n"
    "  --reparar NOMBRE    comprueba el disco sistema/NOMBRE y repara lo que halle: una\n"
    "                      linea por cada arreglo y al final lo que escribio\n"
    "  --mapa NOMBRE       dibuja el disco sistema/NOMBRE sin modificarlo en la pagina\n"
    "                      reporte/NOMBRE_mapa.html (abrala con un navegador)\n"
    "  --help, --ayuda     muestra esta ayuda y termina\n"
    "  --version           muestra la version y termina\n"
    "\n"
    "Estado de salida de --verificar: 0 si el disco esta sano, 1 si tiene problemas,\n"
    "2 si no existe, no es un disco, no se puede leer o esta en uso por otro proceso.\n"
    "Estado de salida de --reparar: 0 si el disco queda sano (estaba sano o se reparo),\n"
    "1 si no se pudo dejar sano, 2 como --verificar o si el disco no se puede escribir.\n"
    "Estado de salida de --mapa: 0 si la pagina quedo escrita (con hallazgos o sin ellos),\n"
    "2 si no se pudo dibujar el disco o escribir la pagina.\n";

// The same value the help text gives for a disk that cannot be checked or drawn, so a script tells
// the two apart by the message, not by the status.
constexpr int kErrorDeUso = 2;

// The result is true on each call, so the caller can return it directly: the option counts as
// served, and the interactive run does not follow even though it failed.
bool error_de_uso(std::ostream& errores, const std::string& mensaje, int& estado) {
  errores << "tovarn: " << mensaje << "\n" << kUso;
  errores.flush();
  estado = kErrorDeUso;
  return true;
}

}  // namespace

// The checks run in order: a known option, then the exact number of arguments, and only then the
// work. A misspelt option is therefore reported as unknown whatever follows it. The interactive
// run is left to the caller, which learns of it from a false result; `estado` is then left as it
// was.
bool atender_argumentos(int argc, char** argv, std::ostream& salida, std::ostream& errores,
                        int& estado) {
  // This must come before argv[1] is read, since without arguments there is no option there.
  if (argc <= 1) return false;
  std::string opcion = argv[1];
  bool verificar = opcion == "--verificar";
  bool mapa = opcion == "--mapa";
  bool reparar = opcion == "--reparar";
  bool ayuda = opcion == "--help" || opcion == "--ayuda";
  if (!verificar && !mapa && !reparar && !ayuda && opcion != "--version") {
    return error_de_uso(errores, "opcion desconocida: " + opcion, estado);
  }
  // The count includes the program's own name: 3 for an option that takes a disk, 2 for the
  // others. With "tovarn --mapa a b" argc is 4, so argv[3], "b", is reported as the extra
  // argument.
  int esperados = verificar || mapa || reparar ? 3 : 2;
  if (argc < esperados) {
    return error_de_uso(errores, "falta el NOMBRE del disco para " + opcion, estado);
  }
  if (argc > esperados) {
    return error_de_uso(errores, std::string("argumento de mas: ") + argv[esperados], estado);
  }
  estado = 0;
  if (verificar || mapa || reparar) {
    // The disk commands get a console whose input is already at its end, so a read would find
    // nothing instead of waiting on the keyboard.
    std::istringstream sin_entrada;
    Consola consola(sin_entrada, salida);
    estado = verificar ? verificar_en_consola(argv[2], consola)
             : mapa    ? mapa_en_consola(argv[2], consola)
                       : reparar_en_consola(argv[2], consola);
  } else if (ayuda) {
    salida << kUso << kAyuda;
  } else {
    salida << kVersion << "\n";
  }
  salida.flush();
  return true;
}

}  // namespace tovarn
