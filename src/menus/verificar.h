// The "--verificar NOMBRE" command: the verifier's findings and verdict, printed.
#pragma once

#include <string>

#include "consola/consola.h"
#include "imagen/imagen.h"
#include "verificador/verificador.h"

namespace tovarn {

// Exit statuses of a verification.
inline constexpr int kVerificacionSana = 0;
inline constexpr int kVerificacionConProblemas = 1;
// The image cannot be read, is not a disk image, or is in use by another process.
inline constexpr int kVerificacionImposible = 2;

// Verifies disk `nombre` of the store through `entorno`, printing each problem on a line
// of its own as it is found and then one line with the verdict ("El disco NOMBRE esta
// sano", the number of problems, or an "Error: ..." line); returns one of the statuses
// above.
int verificar_en_consola(const std::string& nombre, Consola& consola, EntornoImagenes& entorno);
// Prints the "Error: ..." line of a verification that could not be made (a bad name, a
// missing image, one that is not a disk or is in use, a failed read) and returns
// kVerificacionImposible; prints nothing for kSano and kConProblemas.
int informar_no_verificable(const std::string& nombre, const Verificacion& v, Consola& consola);
// The same on the real files of the working directory.
int verificar_en_consola(const std::string& nombre, Consola& consola);

}  // namespace tovarn
