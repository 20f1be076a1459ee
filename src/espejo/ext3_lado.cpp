// Deleting and renaming on one EXT3 side of a mirrored change.
#include "espejo/ext3_lado.h"

#include <string>

#include "espejo/apertura.h"
#include "menus/ayudas.h"

namespace tovarn::espejo {

namespace {

std::string operacion(const char* nombre, Lado lado) {
  return lado == Lado::kActiva ? std::string(nombre) : std::string("COPIA:") + nombre;
}

void decir(Consola& c, Lado lado, const char* mensaje) {
  if (lado == Lado::kActiva) c.linea(mensaje);
}

// "%s .. eliminado\n" per item released, in release order.
void anunciar_liberacion(Consola& c, const PlanLiberacion& plan) {
  for (std::size_t i : plan.orden) c.escribir(plan.ruta(i) + " .. eliminado\n");
}

}  // namespace

std::string fecha_ahora(Contexto& ctx) {
  settime(ctx);
  return ctx.g.fecha;
}

bool nombre_libre_ext3(Consola& c, int repetidos) {
  if (repetidos == 0) return true;
  for (int i = 0; i < repetidos; ++i) c.linea("*********\nEl nombre ya esta en uso!\n*********");
  c.linea("Enter para continuar");
  c.esperar_tecla();
  return false;
}

void ext3_eliminar(Contexto& ctx, DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos,
                   std::string_view tipo, std::string_view nombre, std::string_view ruta) {
  Consola& c = ctx.consola;
  const bool carpeta = tipo == "dir";
  EliminacionExt3 e = pasos.planear_eliminacion(tipo, nombre);
  switch (e.hallazgo) {
    case EliminacionExt3::Hallazgo::kNoExiste:
      decir(c, lado, carpeta ? "Directorio no existe" : "Archivo no existe");
      break;
    case EliminacionExt3::Hallazgo::kOtroTipo:
      decir(c, lado,
            carpeta ? "La seleccion es un archivo, ERROR!" : "La seleccion es una carpeta, ERROR!");
      break;
    case EliminacionExt3::Hallazgo::kHallada:
      if (carpeta) {
        registrar(ctx, abierto, lado, operacion("Eliminar carpeta", lado), 1, ruta,
                  "Carpeta eliminada: " + std::string(nombre) + "/");
      } else {
        registrar(ctx, abierto, lado, operacion("Eliminar archivo", lado), 0, ruta,
                  "Archivo eliminado: " + std::string(nombre));
      }
      pasos.liberar(e, fecha_ahora(ctx));
      if (lado == Lado::kActiva) anunciar_liberacion(c, e.plan);
      decir(
          c, lado,
          carpeta ? "Se elimino la carpeta correctamente" : "Se elimino el archivo correctamente");
      break;
  }
  pasos.reescribir_carpeta(e.contenido, fecha_ahora(ctx));
}

void ext3_renombrar(Contexto& ctx, DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos,
                    std::string_view viejo, std::string_view nuevo, std::string_view ruta) {
  Consola& c = ctx.consola;
  RenombreExt3 r = pasos.planear_renombre(viejo, nuevo);
  for (bool archivo : r.archivos) {
    if (!archivo) {
      decir(c, lado, "La seleccion es una carpeta, ERROR!");
      continue;
    }
    registrar(ctx, abierto, lado, operacion("Renombrar archivo", lado), 0, ruta,
              "nuevo nombre: " + std::string(nuevo));
    decir(c, lado, "Se renombro el archivo correctamente");
  }
  if (r.archivos.empty()) decir(c, lado, "Archivo no existe");
  pasos.reescribir_carpeta(r.contenido, fecha_ahora(ctx));
}

}  // namespace tovarn::espejo
