// Mirrored changes run on a test disk without a dialogue.
#include "support/cambio_prueba.h"

#include <map>
#include <optional>
#include <stdexcept>

#include "espejo/espejo.h"
#include "ext3/pasos.h"
#include "fat/pasos.h"
#include "imagen/errores.h"
#include "imagen/imagen_memoria.h"
#include "registros/fat.h"
#include "support/disco_prueba.h"

namespace tovarn::prueba {

namespace {

// Where a folder lies on both partitions: its EXT3 inode, and its FAT depth and name.
struct Lugar {
  long long inodo = 1;
  // The level of the entries inside the folder, not of the folder itself: 1 for the root, whose
  // entries have an empty parent.
  long long nivel = 1;
  std::string padre;
};

// Goes down from the root one name at a time, looking each one up in the inode found before. For
// {"docs", "sub"} it ends with the inode of sub, level 3 and parent sub. A missing folder makes
// value() throw.
Lugar lugar(DiscoAbierto& abierto, Lado lado_ext3, const std::vector<std::string>& carpeta) {
  Lugar l;
  for (const std::string& n : carpeta) {
    PasosEnCarpeta pasos(abierto, lado_ext3, l.inodo);
    l.inodo = pasos.buscar(n).value();
    l.nivel += 1;
    l.padre = n;
  }
  return l;
}

std::string ruta_de(const std::string& disco, const std::vector<std::string>& carpeta) {
  std::string r = disco + "://";
  for (const std::string& n : carpeta) r += n + "/";
  return r;
}

}  // namespace

bool aplicar_cambio(EntornoImagenes& entorno, const std::string& nombre, bool ext3_activa,
                    const CambioPrueba& c, const std::string& fecha) {
  // A fixed clock: every date asked for during the change is the given one, so the resulting bytes
  // do not depend on when the test runs.
  espejo::Reloj reloj = [fecha] { return fecha; };
  // The plans report events as they go; with no dialogue to show them, they are dropped.
  espejo::Sucesos lineas = [](const espejo::Suceso&) {};
  const std::string ruta = ruta_de(nombre, c.carpeta);
  try {
    // Declared inside the try, so a stop destroys the open disk before the handler returns and the
    // caller finds the image released.
    DiscoAbierto abierto(entorno, nombre);
    const Lado lado_ext3 = ext3_activa ? Lado::kActiva : Lado::kEspejo;
    // The two file systems lie on opposite sides, so choosing one fixes the other.
    const Lado lado_fat = ext3_activa ? Lado::kEspejo : Lado::kActiva;
    // The folder is located through EXT3 whichever side is active; the FAT level and parent name
    // follow from the same walk.
    Lugar l = lugar(abierto, lado_ext3, c.carpeta);
    // Lets the folder and file kinds share one case below, with the plan told which of the two it
    // handles.
    const bool carpeta =
        c.tipo == TipoCambio::kCrearCarpeta || c.tipo == TipoCambio::kEliminarCarpeta;
    switch (c.tipo) {
      case TipoCambio::kCrearCarpeta:
      case TipoCambio::kCrearArchivo: {
        // A folder is made with no content, whatever segundo holds.
        const std::string contenido = carpeta ? "" : c.segundo;
        if (ext3_activa) {
          espejo::CrearExt3 plan(abierto, l.inodo, l.nivel, l.padre, c.nombre, carpeta);
          // The name is checked before the room, and the second check is skipped if the first
          // refuses. Both come before aplicar, so a refused change is never applied.
          if (plan.comprobar_nombre().rechazo != espejo::Rechazo::kNinguno ||
              plan.comprobar_lugar(contenido) != espejo::Rechazo::kNinguno) {
            return false;
          }
          // Creation and deletion pass the containing folder's path, while a rename or an edit
          // passes the path of the entry itself.
          plan.aplicar(ruta, contenido, reloj);
        } else {
          // The FAT plans take level and parent first and the EXT3 inode after them, the reverse
          // of the EXT3 plans.
          espejo::CrearFat plan(abierto, l.nivel, l.padre, l.inodo, c.nombre, carpeta);
          if (plan.comprobar_nombre(lineas).rechazo != espejo::Rechazo::kNinguno ||
              plan.comprobar_lugar(contenido) != espejo::Rechazo::kNinguno) {
            return false;
          }
          plan.aplicar(ruta, contenido, reloj);
        }
        return true;
      }
      case TipoCambio::kEliminarArchivo:
      case TipoCambio::kEliminarCarpeta: {
        if (ext3_activa) {
          espejo::EliminarExt3 plan(abierto, l.inodo, l.nivel, l.padre, c.nombre, carpeta);
          if (plan.comprobar() != espejo::Rechazo::kNinguno) return false;
          plan.aplicar(ruta, reloj, lineas);
        } else {
          espejo::EliminarFat plan(abierto, l.nivel, l.padre, l.inodo, c.nombre, carpeta);
          if (plan.comprobar() != espejo::Rechazo::kNinguno) return false;
          plan.aplicar(ruta, reloj, lineas);
        }
        return true;
      }
      case TipoCambio::kRenombrar: {
        if (ext3_activa) {
          espejo::RenombrarExt3 plan(abierto, l.inodo, l.nivel, l.padre, c.nombre, c.segundo);
          // The EXT3 plan answers with a number, where 0 means the new name is free; the FAT plan
          // answers true or false and also takes the event receiver.
          if (plan.en_uso() != 0 || plan.comprobar_lugar() != espejo::Rechazo::kNinguno) {
            return false;
          }
          plan.aplicar(ruta + c.nombre, reloj, lineas);
        } else {
          espejo::RenombrarFat plan(abierto, l.nivel, l.padre, l.inodo, c.nombre, c.segundo);
          if (plan.en_uso(lineas) || plan.comprobar_lugar() != espejo::Rechazo::kNinguno) {
            return false;
          }
          plan.aplicar(ruta + c.nombre, reloj, lineas);
        }
        return true;
      }
      case TipoCambio::kEditar: {
        // An edit needs the file's place on both sides, its inode and its first FAT block,
        // whichever is active. A file absent from either makes value() throw instead of returning
        // false.
        long long inodo = PasosEnCarpeta(abierto, lado_ext3, l.inodo).buscar(c.nombre).value();
        PasosFat fat(abierto, lado_fat);
        long long primer =
            fat.buscar_entrada(l.nivel, l.padre, c.nombre).value().numero(Tabla::primer_bloque);
        // A file view lies one level below the file's own entries.
        if (ext3_activa) {
          // For a file in docs, l.nivel is 2 and the plan receives 3.
          espejo::EditarExt3 plan(abierto, inodo, l.nivel + 1, c.nombre, primer);
          if (plan.comprobar(c.segundo) != espejo::Rechazo::kNinguno) return false;
          plan.aplicar(ruta + c.nombre, c.segundo, reloj);
        } else {
          espejo::EditarFat plan(abierto, l.nivel + 1, c.nombre, inodo, primer);
          if (plan.comprobar(c.segundo) != espejo::Rechazo::kNinguno) return false;
          plan.aplicar(ruta + c.nombre, c.segundo, reloj);
        }
        return true;
      }
    }
  } catch (const DiscoDanado&) {
    // True means only that the plan did not refuse: a change cut short by the stop returns the
    // same as a finished one. Other exceptions pass through to the caller.
    return true;  // the stop
  }
  return false;
}

// Builds each of the two disks once and keeps it for later calls. The reference stays good because
// a std::map does not move its elements when another is added.
const std::vector<unsigned char>& disco_con_arbol(bool ext3_activa) {
  static std::map<bool, std::vector<unsigned char>> hechos;
  auto it = hechos.find(ext3_activa);
  if (it != hechos.end()) return it->second;
  DiscoPrueba d(ext3_activa ? Orden::kExt3Fat : Orden::kFatExt3);
  EntornoMemoria entorno;
  // Places the blank disk where the environment looks for it: kRutaDisco is the path of the disk
  // named kDisco.
  entorno.bytes(kRutaDisco) = d.bytes();
  // Order matters: each folder comes before what goes inside it, since locating a change looks up
  // every folder on its path.
  const std::vector<CambioPrueba> arbol = {
      {TipoCambio::kCrearCarpeta, {}, "docs", ""},
      {TipoCambio::kCrearArchivo, {"docs"}, "a", "hola"},
      {TipoCambio::kCrearCarpeta, {"docs"}, "sub", ""},
      {TipoCambio::kCrearArchivo, {"docs", "sub"}, "b", "bb"},
      {TipoCambio::kCrearCarpeta, {"docs", "sub"}, "hondo", ""},
      {TipoCambio::kCrearArchivo, {"docs", "sub", "hondo"}, "z", "zzz"},
      {TipoCambio::kCrearArchivo, {"docs"}, "largo", std::string(300, 'l')},
      {TipoCambio::kCrearArchivo, {}, "nota", "x"},
  };
  for (const CambioPrueba& c : arbol) {
    if (!aplicar_cambio(entorno, kDisco, ext3_activa, c, kFechaCambios)) {
      throw std::logic_error("the test tree could not be made");
    }
  }
  // Stored only after all the changes went through, so a throw leaves nothing half made in the
  // cache. The assignment yields the map's own element, not a copy that would die on return.
  return hechos[ext3_activa] = entorno.bytes(kRutaDisco);
}

}  // namespace tovarn::prueba
