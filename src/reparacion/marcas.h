// The marks of an interrupted change in the journals: each journal's last record in
// use, and the change a whole record names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disco/disco_abierto.h"
#include "imagen/errores.h"
#include "imagen/imagen.h"
#include "registros/log.h"

namespace tovarn::reparacion {

inline constexpr std::string_view kCopia = "COPIA:";

// Where a partition's journal lies, and the slot its counters name as the last in use.
struct Diario {
  long long inicio = 0;  // slot 1, absolute
  long long n = 0;
  long long pista = 0;
};

// One journal record as read from its slot.
struct Registro {
  long long slot = 0;
  long long offset = 0;
  Log log;
  long long estado() const { return log.numero(Log::estado); }
  // A record written whole: a stop halfway through its write keeps only its first half,
  // and its date lies in the second.
  bool completo() const { return !log.texto(Log::fecha_transaccion).empty(); }
};

struct Lectura {
  Diario diario;
  std::optional<Registro> ultimo;  // the last record in use
};

// A journal that cannot be found: its partition's header lies outside the image or makes
// no sense. A read of the image that fails is a DiscoDanado of its own.
class SinBitacora : public DiscoDanado {
 public:
  using DiscoDanado::DiscoDanado;
};

// That side's journal and its last record in use: the one its counters name, checked
// against the slots around it (a record is written before the counters that count it,
// so a stop between the two leaves the counters one slot behind it). SinBitacora when
// the journal cannot be found, DiscoDanado when a read fails.
Lectura leer_ultimo(DiscoAbierto& disco, Lado lado);

// Whether that side's journal counters (`l` read from it) stand where a stop left them
// between its last record's write and theirs: each counter counts the slots in use
// without the last, or (a counters' write cut halfway) with it, and not all with it.
bool contadores_atrasados(DiscoAbierto& disco, Lado lado, const Lectura& l);

enum class Tipo {
  kCrearCarpeta,
  kCrearArchivo,
  kEliminarCarpeta,
  kEliminarArchivo,
  kRenombrar,
  kEditar
};

// The change a record names.
struct Cambio {
  Tipo tipo;
  std::string operacion;             // without "COPIA:"
  std::vector<std::string> carpeta;  // the folder it is made in, names from the root
  std::string nombre;
  std::string nuevo;                     // a rename's new name
  std::optional<std::string> contenido;  // a created or edited file's, when kept whole
  std::string mostrado;                  // "Crear carpeta /docs/a", fit for a line
};

// The record's operation without "COPIA:".
std::string operacion_de(const Log& log);
// The change a whole record names; nullopt when it cannot be made sense of (an unknown
// operation, a description that does not match it, a path without "://" or cut to the
// field, a name that no entry can have).
std::optional<Cambio> leer_cambio(const Log& log);
// What a record that cannot be made sense of shows: its operation and path, made fit.
std::string mostrar_registro(const Log& log);

}  // namespace tovarn::reparacion
