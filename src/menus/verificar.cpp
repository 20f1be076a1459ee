// Printing a verification: its problems as they are found, then its verdict.
#include "menus/verificar.h"

#include "registros/texto.h"
#include "verificador/verificador.h"

namespace tovarn {

// Problem lines are printed through the lambda during verificar_disco, so the verdict line comes
// last. Only the sound and the damaged verdicts are handled here; the rest go to
// informar_no_verificable, which prints the error and supplies the status.
int verificar_en_consola(const std::string& nombre, Consola& c, EntornoImagenes& entorno) {
  Verificacion v =
      verificar_disco(nombre, entorno, [&c](std::string_view linea) { c.linea(linea); });
  switch (v.veredicto) {
    case Veredicto::kSano:
      c.escribir(formato("El disco %s esta sano\n", nombre.c_str()));
      return kVerificacionSana;
    case Veredicto::kConProblemas:
      // One problem needs the singular wording, so it has its own sentence without a number to
      // format.
      if (v.problemas == 1) {
        c.escribir(formato("Se encontro 1 problema en el disco %s\n", nombre.c_str()));
      } else {
        c.escribir(
            formato("Se encontraron %lld problemas en el disco %s\n", v.problemas, nombre.c_str()));
      }
      return kVerificacionConProblemas;
    default:
      return informar_no_verificable(nombre, v, c);
  }
}

// Shared with the repair command. The status returned is the same for every verdict, so it means
// something only when the verdict is one that prevented the check; callers deal with kSano and
// kConProblemas before coming here.
int informar_no_verificable(const std::string& nombre, const Verificacion& v, Consola& c) {
  switch (v.veredicto) {
    // Named rather than left to a default, so a compiler that warns about unhandled enumerators
    // can point out a verdict added later without a message.
    case Veredicto::kSano:
    case Veredicto::kConProblemas:
      break;
    case Veredicto::kNombreNoValido:
      // A refused name has not met the limits quoted in the message, so it is passed through
      // verificacion::mostrar instead of being printed directly as in the cases below.
      c.escribir(formato("Error: nombre de disco no valido: '%s' (1 a 50 caracteres, sin '/')\n",
                         verificacion::mostrar(nombre).c_str()));
      break;
    case Veredicto::kNoExiste:
      c.escribir(formato("Error: el disco %s no existe\n", nombre.c_str()));
      break;
    case Veredicto::kEnUso:
      c.escribir(formato("Error: el disco %s esta en uso por otro proceso\n", nombre.c_str()));
      break;
    case Veredicto::kNoValido:
      c.escribir(formato("Error: el disco %s no es valido o esta dañado (%s)\n", nombre.c_str(),
                         v.motivo.c_str()));
      break;
    case Veredicto::kIlegible:
      c.escribir(
          formato("Error: no se pudo leer el disco %s (%s)\n", nombre.c_str(), v.motivo.c_str()));
      break;
  }
  return kVerificacionImposible;
}

int verificar_en_consola(const std::string& nombre, Consola& consola) {
  EntornoPosix entorno;
  return verificar_en_consola(nombre, consola, entorno);
}

}  // namespace tovarn
