// The FAT login and its retry question.
#include "menus/fat_login.h"

#include "fat/particion.h"
#include "menus/fat_preguntas.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

namespace {

void dialogo(Contexto& ctx, const Boot& boot) {
  Consola& c = ctx.consola;
  c.linea("\nInicio de sistema de archivos FAT...");
  std::string usuario = boot.texto(Boot::usuario);
  // An empty stored user marks an unprotected partition: login is granted with no question asked.
  if (usuario.empty()) {
    ctx.g.login = 1;
  } else {
    int terminado = 0;
    // Ends on a correct pair or when the person declines to retry; the number of attempts has no
    // limit.
    while (terminado == 0) {
      std::string nombre = leer_credencial(c, "Escriba nombre de usuario:", false);
      std::string clave = leer_credencial(c, "Password:", true);
      // Both answers are read before either is checked, and a wrong user is reported without
      // looking at the password.
      if (nombre != usuario) {
        c.linea("Usuario incorrecto");
        terminado = probardenuevo(ctx, 0);
      } else if (clave != boot.texto(Boot::password)) {
        c.linea("Password incorrecto");
        terminado = probardenuevo(ctx, 0);
      } else {
        c.linea("Autentificado correctamente");
        ctx.g.login = 1;
        terminado = 1;
      }
    }
  }
  c.linea(ctx.g.login == 1 ? "Iniciando..." : "Cerrando Sistema de archivos FAT...");
}

}  // namespace

void FATlogin(Contexto& ctx, DiscoAbierto& abierto, Lado lado) {
  // The opened partition is a temporary that lives until dialogo returns, which keeps the boot
  // reference valid throughout.
  dialogo(ctx, abrir_particion_fat(abierto, lado).boot);
}

int probardenuevo(Contexto& ctx, int valor) {
  // With valor 0, Si gives 0 and the login loop repeats, while No gives 1 and ends it.
  return preguntar_si_no(ctx.consola, "Probar de nuevo?") == 1 ? valor : 1;
}

}  // namespace tovarn
