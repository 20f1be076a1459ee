// Deleting and renaming on one EXT3 side of a mirrored change.
#include "espejo/ext3_lado.h"

#include <algorithm>
#include <memory>
#include <string>

namespace tovarn::espejo {

namespace {

using Tipo = Suceso::Tipo;

}  // namespace

// Plans a deletion or a rename in one EXT3 folder and packs the writing as a Parte, to be run
// later. The folder is searched when the function is called; the closure returned only follows
// that plan, so the folder must not change in between. The plan, the clock and the callback live
// in the closure, but pasos is held by reference and must outlive the part. ext3_eliminar and
// ext3_renombrar build the same parts and run them through en_un_lado for one partition.
Parte ext3_eliminacion(Lado lado, PasosEnCarpeta& pasos, std::string_view tipo,
                       std::string_view nombre, const Reloj& reloj, const Sucesos& sucesos) {
  const bool carpeta = tipo == "dir";
  auto e = std::make_shared<const EliminacionExt3>(pasos.planear_eliminacion(tipo, nombre));
  const bool hallada = e->hallazgo == EliminacionExt3::Hallazgo::kHallada;
  // A count of 0 does not mean an idle part: the closure still runs its events and the folder
  // write.
  return {hallada ? 1 : 0, [lado, &pasos, carpeta, e, reloj, sucesos] {
            const bool activa = lado == Lado::kActiva;
            switch (e->hallazgo) {
              case EliminacionExt3::Hallazgo::kNoExiste:
                if (activa) sucesos({Tipo::kNoExiste, carpeta});
                break;
              case EliminacionExt3::Hallazgo::kOtroTipo:
                if (activa) sucesos({Tipo::kOtroTipo, carpeta});
                break;
              case EliminacionExt3::Hallazgo::kHallada:
                pasos.liberar(*e, reloj());
                if (activa) {
                  // orden holds indices, not paths: with {2, 0, 1} the events name ruta(2),
                  // ruta(0) and ruta(1).
                  for (std::size_t i : e->plan.orden) sucesos({Tipo::kLiberado, e->plan.ruta(i)});
                  sucesos({Tipo::kEliminado, carpeta});
                }
                break;
            }
            // Reached from all three cases, so a caller that wants an untouched folder must not
            // run the part at all. The clock is asked again, so this date can be later than the
            // one given to liberar.
            pasos.reescribir_carpeta(e->contenido, reloj());
          }};
}

Parte ext3_renombre(Lado lado, PasosEnCarpeta& pasos, std::string_view viejo,
                    std::string_view nuevo, const Reloj& reloj, const Sucesos& sucesos) {
  auto r = std::make_shared<const RenombreExt3>(pasos.planear_renombre(viejo, nuevo));
  // One flag per line bearing the old name, true for a file: {true, false, true} gives 2 journal
  // records and three events.
  const auto archivos = static_cast<int>(std::count(r->archivos.begin(), r->archivos.end(), true));
  return {archivos, [lado, &pasos, r, reloj, sucesos] {
            if (lado == Lado::kActiva) {
              for (bool archivo : r->archivos) {
                sucesos({archivo ? Tipo::kRenombrado : Tipo::kOtroTipo});
              }
              // Only an empty list means the name was missing; {false} also journals nothing but
              // has already told kOtroTipo.
              if (r->archivos.empty()) sucesos({Tipo::kNoExiste});
            }
            pasos.reescribir_carpeta(r->contenido, reloj());
          }};
}

void ext3_eliminar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view tipo,
                   std::string_view nombre, std::string_view ruta, const Reloj& reloj,
                   const Sucesos& sucesos) {
  en_un_lado(abierto, lado, asiento_eliminar(tipo == "dir", nombre, ruta),
             ext3_eliminacion(lado, pasos, tipo, nombre, reloj, sucesos), reloj);
}

void ext3_renombrar(DiscoAbierto& abierto, Lado lado, PasosEnCarpeta& pasos, std::string_view viejo,
                    std::string_view nuevo, std::string_view ruta, const Reloj& reloj,
                    const Sucesos& sucesos) {
  en_un_lado(abierto, lado, asiento_renombrar(nuevo, ruta),
             ext3_renombre(lado, pasos, viejo, nuevo, reloj, sucesos), reloj);
}

}  // namespace tovarn::espejo
