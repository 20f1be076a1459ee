// The questions the FAT formatter and login ask: yes or no, and a user name or password.
#pragma once

#include <string>
#include <string_view>

#include "consola/consola.h"

namespace tovarn::fat_interno {

// Prints `pregunta`, "1. Si" and "2. No" as lines and reads a number until it is 1 or 2
// ("Error" after any other), and returns it.
int preguntar_si_no(Consola& consola, std::string_view pregunta);

// Prints `pregunta` as a line and reads one word (a password with echo off on a
// terminal). A word longer than 51 bytes prints "Maximo 51 caracteres", one holding a
// NUL byte "Texto no valido", and the same prompt again. Throws FinDeEntrada at end of
// input.
std::string leer_credencial(Consola& consola, std::string_view pregunta, bool secreto);

}  // namespace tovarn::fat_interno
