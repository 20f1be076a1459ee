// Running a whole verification: opening the image, each check in turn, the verdict.
#include "verificador/verificador.h"

#include "disco/almacen.h"
#include "registros/texto.h"
#include "verificador/cabecera.h"
#include "verificador/espejo.h"
#include "verificador/ext3.h"
#include "verificador/fat.h"

namespace tovarn {

using verificacion::Informe;

namespace {

// The zero count goes with the reason text: both content that is not a disk and a failed opening
// end here.
Verificacion no_valido(std::string motivo) {
  return {Veredicto::kNoValido, 0, std::move(motivo)};
}

Verificacion verificar_abierta(Imagen& img, const std::string& nombre,
                               const verificacion::AlHallar& al_hallar) {
  // no_es_disco receives this record and verificar_arranque then works from it, so the order
  // matters. Returning before the Informe exists means kNoValido hands over no line.
  Disco disco;
  if (auto motivo = verificacion::no_es_disco(img, nombre, disco)) return no_valido(*motivo);
  Informe inf(al_hallar);
  verificacion::Disposicion d = verificacion::verificar_arranque(img, disco, inf);
  std::optional<verificacion::Arbol> ext3;
  std::optional<verificacion::Arbol> fat;
  // Each tree stays empty when the boot check gave no start for its file system. The mirror
  // comparison needs both, and moves them because nothing uses them afterwards.
  if (d.ext3) ext3 = verificacion::verificar_ext3(img, d.ext3->inicio, d.tamano_particion, inf);
  if (d.fat) fat = verificacion::verificar_fat(img, d.fat->inicio, d.tamano_particion, nombre, inf);
  if (ext3 && fat) verificacion::comparar_espejo(std::move(*ext3), std::move(*fat), inf);
  return {inf.problemas() == 0 ? Veredicto::kSano : Veredicto::kConProblemas, inf.problemas(), {}};
}

}  // namespace

Verificacion verificar_imagen(Imagen& img, const std::string& nombre,
                              const verificacion::AlHallar& al_hallar) {
  try {
    return verificar_abierta(img, nombre, al_hallar);
  } catch (const DiscoDanado& e) {
    // Lines already passed to al_hallar stay with the caller, and the count found so far is
    // dropped for 0.
    return {Veredicto::kIlegible, 0, e.what()};
  }
}

Verificacion verificar_disco(const std::string& nombre, EntornoImagenes& entorno,
                             const verificacion::AlHallar& al_hallar) {
  if (!nombre_de_disco_valido(nombre)) return {Veredicto::kNombreNoValido, 0, {}};
  Apertura estado = Apertura::kAbierta;
  auto archivo = entorno.abrir_lectura(std::string(sistema) + nombre, estado);
  // Only kAbierta leaves the switch; each other state returns, so the Imagen below is built from
  // an opened file.
  switch (estado) {
    case Apertura::kAbierta:
      break;
    case Apertura::kNoExiste:
      return {Veredicto::kNoExiste, 0, {}};
    case Apertura::kEnUso:
      return {Veredicto::kEnUso, 0, {}};
    case Apertura::kNoLegible:
    case Apertura::kNoEscribible:  // only openings for writing tell this apart
      return no_valido("no se puede abrir para leer");
    case Apertura::kNoRegular:
      return no_valido("no es un archivo regular");
  }
  // verificar_imagen catches its own DiscoDanado, so this handler serves the Imagen constructor,
  // which runs outside it.
  try {
    Imagen img(std::move(archivo));
    return verificar_imagen(img, nombre, al_hallar);
  } catch (const DiscoDanado& e) {
    return {Veredicto::kIlegible, 0, e.what()};
  }
}

}  // namespace tovarn
