// The checks and lookups that both families of mirrored changes run before writing.
#include "espejo/comun.h"

#include <memory>

#include "bitacora/bitacora.h"
#include "ext3/particion.h"
#include "ext3/pasos.h"
#include "fat/pasos.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"

namespace tovarn::espejo {

// Decides whether a mirrored change may go ahead, then carries it out between its journal records.
// A caller pairs an Asiento, which words the records, with one Parte per side, whose writes wait
// in a function until `en_orden` or `en_un_lado` runs them. For FAT deletions and renames the
// planning runs while the Parte is built, and a plan that fails yields an empty Parte: no record,
// no write. Those waiting functions refer to the PasosFat, which must outlive them.
bool nombre_valido(std::string_view nombre) {
  // A NUL or a byte 127 would also end the name where every length is measured, cutting
  // the entry line that holds it.
  return !nombre.empty() && nombre.size() <= kNombreEntradaMaximo &&
         nombre.find('/') == std::string_view::npos && !tiene_control(nombre);
}

bool profundidad_valida(long long nivel) {
  return nivel <= kFatNivelMaximo;
}

bool ext3_es(DiscoAbierto& abierto, Lado lado, long long inodo, std::string_view tipo) {
  if (inodo == 0) return false;
  ParticionExt3 p(abierto, lado);
  return inodo_es(p, inodo, tipo);
}

bool ext3_tiene(DiscoAbierto& abierto, Lado lado, long long carpeta, std::string_view nombre,
                bool es_carpeta) {
  return PasosEnCarpeta(abierto, lado, carpeta).tiene(nombre, es_carpeta);
}

bool tiene(const std::optional<Tabla>& entrada, bool es_carpeta) {
  // A folder is told by -1 in `primer_bloque`. An entry with 7 there, asked for as a file,
  // compares false with false and matches; asked for as a folder it does not.
  return entrada && (entrada->numero(Tabla::primer_bloque) == -1) == es_carpeta;
}

bool fat_carpeta_existe(PasosFat& fat, long long nivel, std::string_view padre) {
  if (padre.empty()) return nivel == 1;
  // A folder lies one level above its contents: for (3, "docs"), "docs" itself is looked for at
  // level 2.
  return nivel >= 2 && fat.existe_carpeta_nivel(padre, nivel - 1);
}

Rechazo lugar(DiscoAbierto& abierto, bool espacio, bool bitacora_activa, bool bitacora_espejo) {
  if (!espacio) return Rechazo::kSinEspacio;
  // A journal whose flag is false is not looked at, so a full one cannot stop a change that leaves
  // it alone.
  if ((bitacora_activa && !Bitacora_hay_espacio(abierto, Lado::kActiva)) ||
      (bitacora_espejo && !Bitacora_hay_espacio(abierto, Lado::kEspejo))) {
    return Rechazo::kBitacoraLlena;
  }
  return Rechazo::kNinguno;
}

namespace {

using Tipo = Suceso::Tipo;

// A journal record's operation: "COPIA:" before it on the mirror.
std::string operacion(std::string_view nombre, Lado lado) {
  return (lado == Lado::kActiva ? "" : "COPIA:") + std::string(nombre);
}

// Writes the side's `veces` records, the last one marked under way; its slot (0: none).
int anotar(DiscoAbierto& abierto, Lado lado, const Asiento& asiento, int veces,
           const Reloj& reloj) {
  // Stays 0 when `veces` is 0. With `veces` 3, records 1 and 2 go in as built and the slot of the
  // third, the marked one, is returned.
  int slot = 0;
  for (int i = 1; i <= veces; ++i) {
    std::string fecha = reloj();
    Log log = Bitacora_construir(operacion(asiento.operacion, lado), asiento.es_carpeta,
                                 asiento.path, asiento.contenido, fecha);
    // The mark is set before the record is written, so the journal does not show it as finished
    // ahead of its writes.
    if (i == veces) log.poner(Log::estado, kEstadoEnCurso);
    slot = Bitacora_anotar(abierto, lado, log);
  }
  return slot;
}

void cumplir(DiscoAbierto& abierto, Lado lado, int slot) {
  Bitacora_poner_estado(abierto, lado, slot, kEstadoHecho);
}

}  // namespace

Asiento asiento_crear(bool carpeta, std::string_view nombre, std::string_view ruta,
                      std::string_view contenido) {
  if (carpeta)
    return {"Crear carpeta", 1, std::string(ruta), "Carpeta creada: " + std::string(nombre)};
  return {"Crear archivo", 0, std::string(ruta),
          "Archivo creado: " + std::string(nombre) + " Contenido: " + std::string(contenido)};
}

Asiento asiento_eliminar(bool carpeta, std::string_view nombre, std::string_view ruta) {
  if (carpeta) {
    return {"Eliminar carpeta", 1, std::string(ruta),
            "Carpeta eliminada: " + std::string(nombre) + "/"};
  }
  return {"Eliminar archivo", 0, std::string(ruta), "Archivo eliminado: " + std::string(nombre)};
}

Asiento asiento_renombrar(std::string_view nuevo, std::string_view path) {
  return {"Renombrar archivo", 0, std::string(path), "nuevo nombre: " + std::string(nuevo)};
}

Asiento asiento_editar(std::string_view ruta, std::string_view contenido) {
  return {"Editar archivo", 0, std::string(ruta), "nuevo texto: " + std::string(contenido)};
}

void en_orden(DiscoAbierto& abierto, const Asiento& asiento, const Parte& activa,
              const Parte& espejo, const Reloj& reloj) {
  // Both sides' records come before either side's writes. After a stop, two records under way mean
  // the active side may be half written and the mirror is untouched; the active one done and the
  // mirror's under way leaves only the mirror in doubt.
  int en_activa = anotar(abierto, Lado::kActiva, asiento, activa.registros, reloj);
  int en_espejo = anotar(abierto, Lado::kEspejo, asiento, espejo.registros, reloj);
  // A default Parte holds an empty function, and calling one would throw std::bad_function_call.
  if (activa.escribir) activa.escribir();
  cumplir(abierto, Lado::kActiva, en_activa);
  if (espejo.escribir) espejo.escribir();
  cumplir(abierto, Lado::kEspejo, en_espejo);
}

void en_un_lado(DiscoAbierto& abierto, Lado lado, const Asiento& asiento, const Parte& parte,
                const Reloj& reloj) {
  int slot = anotar(abierto, lado, asiento, parte.registros, reloj);
  if (parte.escribir) parte.escribir();
  cumplir(abierto, lado, slot);
}

AvisosFat avisos_a(const Sucesos& sucesos) {
  // `sucesos` is captured by copy because the returned callback may be kept after the object
  // behind the reference is gone.
  return [sucesos](const AvisoFat& aviso) {
    switch (aviso.tipo) {
      case AvisoFat::Tipo::kEnUso:
        sucesos({Tipo::kEnUso});
        break;
      case AvisoFat::Tipo::kOtroTipo:
        sucesos({Tipo::kOtroTipo, aviso.carpeta});
        break;
      case AvisoFat::Tipo::kNoExiste:
        sucesos({Tipo::kNoExiste, aviso.carpeta});
        break;
      case AvisoFat::Tipo::kLiberado:
        sucesos({Tipo::kLiberado, aviso.ruta});
        break;
    }
  };
}

Parte eliminacion_en_fat(PasosFat& fat, std::string_view nombre, long long nivel,
                         std::string_view padre, bool carpeta, const Sucesos& sucesos) {
  std::optional<EliminacionFat> e =
      fat.planear_eliminar(nombre, nivel, padre, carpeta, avisos_a(sucesos));
  if (!e) return {};
  // std::function needs a copyable target; through the shared pointer, all copies of the part use
  // one plan.
  auto plan = std::make_shared<const EliminacionFat>(std::move(*e));
  return {1, [&fat, plan, carpeta, sucesos] {
            fat.eliminar(*plan, avisos_a(sucesos));
            if (fat.lado() == Lado::kActiva) {
              sucesos({Tipo::kEliminado, carpeta});
            }
          }};
}

Parte renombre_en_fat(PasosFat& fat, std::string_view nombre, std::string_view nuevo,
                      long long nivel, std::string_view padre, const Sucesos& sucesos) {
  std::optional<RenombreFat> r = fat.planear_renombre(nombre, nivel, padre, avisos_a(sucesos));
  if (!r) return {};
  // `nuevo` is copied into a string because the part runs later, when the text behind the caller's
  // view may be gone.
  return {1, [&fat, r = *r, nuevo = std::string(nuevo), sucesos] {
            fat.renombrar(r, nuevo);
            if (fat.lado() == Lado::kActiva) sucesos({Tipo::kRenombrado});
          }};
}

void eliminar_en_fat(DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre, long long nivel,
                     std::string_view padre, bool carpeta, std::string_view ruta,
                     const Reloj& reloj, const Sucesos& sucesos) {
  // The plan is made while the arguments are evaluated, so what its checks tell comes before any
  // record is written. If it fails, `registros` is 0 and nothing is journaled.
  en_un_lado(abierto, fat.lado(), asiento_eliminar(carpeta, nombre, ruta),
             eliminacion_en_fat(fat, nombre, nivel, padre, carpeta, sucesos), reloj);
}

void renombrar_en_fat(DiscoAbierto& abierto, PasosFat& fat, std::string_view nombre,
                      std::string_view nuevo, long long nivel, std::string_view padre,
                      std::string_view path, const Reloj& reloj, const Sucesos& sucesos) {
  en_un_lado(abierto, fat.lado(), asiento_renombrar(nuevo, path),
             renombre_en_fat(fat, nombre, nuevo, nivel, padre, sucesos), reloj);
}

long long longitud(std::string_view contenido) {
  return getsize(contenido);
}

}  // namespace tovarn::espejo
