// Deleting and renaming on one EXT3 side of a mirrored change.
#include "espejo/ext3_lado.h"

#include <string>

namespace tovarn::espejo {

namespace {

std::string operacion(const char* nombre, Lado lado) {
  return lado == Lado::kActiva ? std::string(nombre) : std::string("COPIA:") + nombre;
}

void decir(const Lineas& lineas, Lado lado, const char* mensaje) {
  if (lado == Lado::kActiva) lineas(mensaje);
}

}  // namespace

void ext3_eliminar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view tipo,
                   std::string_view nombre, std::string_view ruta, const Reloj& reloj,
                   const Lineas& lineas) {
  const bool carpeta = tipo == "dir";
  EliminacionExt3 e = pasos.planear_eliminacion(tipo, nombre);
  switch (e.hallazgo) {
    case EliminacionExt3::Hallazgo::kNoExiste:
      decir(lineas, lado, carpeta ? "Directorio no existe" : "Archivo no existe");
      break;
    case EliminacionExt3::Hallazgo::kOtroTipo:
      decir(lineas, lado,
            carpeta ? "La seleccion es un archivo, ERROR!" : "La seleccion es una carpeta, ERROR!");
      break;
    case EliminacionExt3::Hallazgo::kHallada:
      if (carpeta) {
        registrar(abierto, lado, operacion("Eliminar carpeta", lado), 1, ruta,
                  "Carpeta eliminada: " + std::string(nombre) + "/", reloj);
      } else {
        registrar(abierto, lado, operacion("Eliminar archivo", lado), 0, ruta,
                  "Archivo eliminado: " + std::string(nombre), reloj);
      }
      pasos.liberar(e, reloj());
      if (lado == Lado::kActiva) {
        for (std::size_t i : e.plan.orden) lineas(e.plan.ruta(i) + " .. eliminado");
      }
      decir(
          lineas, lado,
          carpeta ? "Se elimino la carpeta correctamente" : "Se elimino el archivo correctamente");
      break;
  }
  pasos.reescribir_carpeta(e.contenido, reloj());
}

void ext3_renombrar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view viejo,
                    std::string_view nuevo, std::string_view ruta, const Reloj& reloj,
                    const Lineas& lineas) {
  RenombreExt3 r = pasos.planear_renombre(viejo, nuevo);
  for (bool archivo : r.archivos) {
    if (!archivo) {
      decir(lineas, lado, "La seleccion es una carpeta, ERROR!");
      continue;
    }
    registrar(abierto, lado, operacion("Renombrar archivo", lado), 0, ruta,
              "nuevo nombre: " + std::string(nuevo), reloj);
    decir(lineas, lado, "Se renombro el archivo correctamente");
  }
  if (r.archivos.empty()) decir(lineas, lado, "Archivo no existe");
  pasos.reescribir_carpeta(r.contenido, reloj());
}

}  // namespace tovarn::espejo
