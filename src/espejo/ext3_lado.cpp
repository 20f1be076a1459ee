// Deleting and renaming on one EXT3 side of a mirrored change.
#include "espejo/ext3_lado.h"

#include <algorithm>
#include <memory>
#include <string>

namespace tovarn::espejo {

namespace {

void decir(const Lineas& lineas, Lado lado, const char* mensaje) {
  if (lado == Lado::kActiva) lineas(mensaje);
}

}  // namespace

Parte ext3_eliminacion(Lado lado, PasosEnCarpeta& pasos, std::string_view tipo,
                       std::string_view nombre, const Reloj& reloj, const Lineas& lineas) {
  const bool carpeta = tipo == "dir";
  auto e = std::make_shared<const EliminacionExt3>(pasos.planear_eliminacion(tipo, nombre));
  const bool hallada = e->hallazgo == EliminacionExt3::Hallazgo::kHallada;
  return {hallada ? 1 : 0, [lado, &pasos, carpeta, e, reloj, lineas] {
            switch (e->hallazgo) {
              case EliminacionExt3::Hallazgo::kNoExiste:
                decir(lineas, lado, carpeta ? "Directorio no existe" : "Archivo no existe");
                break;
              case EliminacionExt3::Hallazgo::kOtroTipo:
                decir(lineas, lado,
                      carpeta ? "La seleccion es un archivo, ERROR!"
                              : "La seleccion es una carpeta, ERROR!");
                break;
              case EliminacionExt3::Hallazgo::kHallada:
                pasos.liberar(*e, reloj());
                if (lado == Lado::kActiva) {
                  for (std::size_t i : e->plan.orden) lineas(e->plan.ruta(i) + " .. eliminado");
                }
                decir(lineas, lado,
                      carpeta ? "Se elimino la carpeta correctamente"
                              : "Se elimino el archivo correctamente");
                break;
            }
            pasos.reescribir_carpeta(e->contenido, reloj());
          }};
}

Parte ext3_renombre(Lado lado, PasosEnCarpeta& pasos, std::string_view viejo,
                    std::string_view nuevo, const Reloj& reloj, const Lineas& lineas) {
  auto r = std::make_shared<const RenombreExt3>(pasos.planear_renombre(viejo, nuevo));
  const auto archivos = static_cast<int>(std::count(r->archivos.begin(), r->archivos.end(), true));
  return {archivos, [lado, &pasos, r, reloj, lineas] {
            for (bool archivo : r->archivos) {
              decir(lineas, lado,
                    archivo ? "Se renombro el archivo correctamente"
                            : "La seleccion es una carpeta, ERROR!");
            }
            if (r->archivos.empty()) decir(lineas, lado, "Archivo no existe");
            pasos.reescribir_carpeta(r->contenido, reloj());
          }};
}

void ext3_eliminar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view tipo,
                   std::string_view nombre, std::string_view ruta, const Reloj& reloj,
                   const Lineas& lineas) {
  en_un_lado(abierto, lado, asiento_eliminar(tipo == "dir", nombre, ruta),
             ext3_eliminacion(lado, pasos, tipo, nombre, reloj, lineas), reloj);
}

void ext3_renombrar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view viejo,
                    std::string_view nuevo, std::string_view ruta, const Reloj& reloj,
                    const Lineas& lineas) {
  en_un_lado(abierto, lado, asiento_renombrar(nuevo, ruta),
             ext3_renombre(lado, pasos, viejo, nuevo, reloj, lineas), reloj);
}

}  // namespace tovarn::espejo
