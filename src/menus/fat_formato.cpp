// Formatting a FAT partition: the protection dialogue, then the formatter.
#include "menus/fat_formato.h"

#include <string>

#include "fat/formato.h"
#include "menus/ayudas.h"
#include "menus/fat_preguntas.h"

namespace tovarn {

namespace {

struct Proteccion {
  std::string usuario;
  std::string password;
};

// Answering No leaves both strings empty, and an empty user is what the login dialogue takes as an
// unprotected partition.
Proteccion preguntar_proteccion(Consola& c) {
  Proteccion p;
  if (fat_interno::preguntar_si_no(c, "Desea proteger el sistema con contraseña?") == 1) {
    p.usuario = fat_interno::leer_credencial(c, "Usuario: ", false);
    p.password = fat_interno::leer_credencial(c, "Password: ", true);
  }
  return p;
}

}  // namespace

long long fat(Contexto& ctx, DiscoAbierto& abierto, long long tamano, long long inicio) {
  Imagen& img = abierto.imagen();
  FatLayout l = ubicar_formato_fat(img, tamano, inicio);
  Proteccion proteccion = preguntar_proteccion(ctx.consola);
  settime(ctx);
  formatear_fat(img, l, tamano, abierto.nombre(), proteccion.usuario, proteccion.password,
                ctx.g.fecha);
  // Reached only once formatear_fat has returned: if it throws, ifor keeps its former value and no
  // success line is printed.
  ctx.g.ifor = static_cast<int>(l.n);
  ctx.consola.linea("Particion FAT creada exitosamente!");
  // With n = 10 this is 10 * 1471 + 345 = 15055 bytes.
  return l.usados();
}

}  // namespace tovarn
