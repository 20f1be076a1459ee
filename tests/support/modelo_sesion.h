// Random sessions for the stress test: from a seed, the scripted standard input of a
// long session through the real program's menus and navigators, the output it must
// show, in order, and the model of what the disk must hold afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/modelo.h"

namespace tovarn::prueba {

enum class Clase {
  kExt3,          // partitions "1. EXT3 - FAT ": EXT3 active
  kFat,           // partitions "2. FAT - EXT3 ": FAT active
  kExt3Cambiada,  // "1. EXT3 - FAT " then option 5: FAT active on the second partition
  kLlenado,       // a 4 MB disk filled with long contents until room runs out
  kBitacora,      // a 4 MB disk with more changes than the FAT journal has slots
  kProfunda,      // long names, deep folders: paths longer than a journal record holds
  kCorte,         // the input ends after a random action
  kCarpetas,      // a 4 MB disk filled with folders until the EXT3 side runs out of room
};
const char* nombre_clase(Clase c);

// A piece of output that must appear after the previous one, and the step it belongs to.
struct Marca {
  std::string texto;
  std::string paso;
};

// What a session did, counted from the model's outcomes.
struct Cuentas {
  long long pasos = 0;     // navigator actions typed
  long long cambios = 0;   // changes carried out
  long long rechazos = 0;  // changes refused (names, room, journal)
  long long sin_espacio = 0;
  long long bitacora_llena = 0;
};

// A piece of a session's input, from the end of the previous one: what it does, where
// its input and its marks end, and what the disk holds once it is done.
struct Tramo {
  enum class Tipo {
    kPreparacion,  // the disk and its partitions made (the first piece)
    kMontaje,      // a mount (its login included) or the walk back out of the navigator
    kAccion,       // a navigator action that changed nothing
    kCambio,       // a navigator action that carried out a change
    kArranque,     // the partitions' roles swapped
    kFormato,      // both partitions laid out again
    kSalida,       // the way out of the program
  };
  Tipo tipo;
  std::size_t fin_entrada;  // the piece's input ends there in `Sesion::entrada`
  std::size_t marcas;       // the marks awaited up to its end
  Sistema activa;           // the file system active while it runs
  Arbol arbol;              // the tree both partitions hold once it is done
  std::string paso;
};

struct Sesion {
  std::string disco;
  std::string entrada;
  std::vector<Marca> marcas;
  Modelo modelo;
  Cuentas cuentas;
  std::vector<Tramo> tramos;  // only when asked for (OpcionesSesion::tramos)
};

struct OpcionesSesion {
  int megas = 0;        // the disk's size; 0 leaves it to the kind and the seed
  bool tramos = false;  // keep the pieces (not for sessions whose input is cut short)
};

// `pasos` is the number of navigator actions; the kinds that fill a disk take at least
// what they need to run out of room. The options change no choice the seed makes,
// except the size when one is given.
Sesion generar_sesion(Clase clase, std::uint64_t semilla, int pasos,
                      const OpcionesSesion& opciones = {});

}  // namespace tovarn::prueba
