// The FAT steps of one user action (the name check, the lookups, the room checks and
// the change) on one partition of the action's open disk, opened at the first of them,
// so that a later step finds the records an earlier one read still held. Between the
// steps nothing of this FAT partition but its journal (the slots and the boot's journal
// counters) may be written, and a change is the last step: a change reads the boot again
// before it starts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "fat/eliminacion.h"
#include "fat/particion.h"
#include "registros/fat.h"

namespace tovarn {

// What a step tells, for the caller to word: the kinds the EXT3 side of a change reports
// too (espejo's Suceso), each handed on at the point where the step finds it.
struct AvisoFat {
  enum class Tipo {
    kEnUso,     // an entry of the folder has the name (or the name is "." or "..")
    kOtroTipo,  // an entry of the name is not of the kind asked for
    kNoExiste,  // no entry of the name is in the folder
    kLiberado,  // a deletion released the entry at `ruta`
  };
  AvisoFat(Tipo que, bool es_carpeta = false) : tipo(que), carpeta(es_carpeta) {}
  AvisoFat(Tipo que, std::string_view entrada) : tipo(que), ruta(entrada) {}
  // A literal would otherwise be taken as the folder flag.
  AvisoFat(Tipo que, const char* entrada) = delete;

  Tipo tipo;
  // kOtroTipo, kNoExiste: whether the step asked for a folder.
  bool carpeta = false;
  // kLiberado: the entry's path ("/" after a folder). Valid during the call only.
  std::string_view ruta;
};
// Receives, in order and as they are found, the events a step tells. A deletion and a
// rename tell theirs only on the active side.
using AvisosFat = std::function<void(const AvisoFat& aviso)>;

// A deletion planned by PasosFat::planear_eliminar: what it releases, and the path its
// journal record names (the entry's name, with "/" for a folder).
struct EliminacionFat {
  fat_interno::PlanBorrado plan;
  std::string path;
};

// A rename planned by PasosFat::planear_renombre: the table record of the file.
struct RenombreFat {
  long long numero;
  Tabla tabla;
};

class PasosFat {
 public:
  PasosFat(DiscoAbierto& disco, Lado lado) : disco_(disco), lado_(lado) {}

  Lado lado() const { return lado_; }

  // Whether folder (nivel, padre) holds `nombre` ("." and ".." always count as taken):
  // 1, with kEnUso handed to `avisar` once for each entry of that name there (once for
  // "." or ".."); else 0. Also tells, from the same pass over the table,
  // whether any folder called `nombre` lies at depth `nivel` (set when it returns 0).
  int repetido(long long nivel, std::string_view padre, std::string_view nombre,
               bool& carpeta_en_nivel, const AvisosFat& avisar);
  // The entry of folder (nivel, padre) called `nombre`, or nullopt.
  std::optional<Tabla> buscar_entrada(long long nivel, std::string_view padre,
                                      std::string_view nombre);
  // Whether any folder called `nombre` lies at depth `nivel`, whatever its parent.
  bool existe_carpeta_nivel(std::string_view nombre, long long nivel);
  // The file of a file view (its nivel, the file's name and first data record).
  bool archivo_existe(long long nivel, std::string_view nombre, long long primer_bloque);
  // Whether there is a free table record and the data records a new file of `longitud`
  // characters needs (a folder: longitud < 0, no data record).
  bool hay_espacio_crear(long long longitud);
  // Whether the file (nivel of the view, nombre, primer_bloque) can take a content of
  // `longitud` characters, counting the records its old chain gives back.
  bool hay_espacio_editar(long long nivel, std::string_view nombre, long long primer_bloque,
                          long long longitud);

  // Creations take the boot's next free table record (and a file its data records from
  // the next free one), dated `fecha`; callers check room first, and a partition
  // without it throws DiscoDanado with nothing written.
  void crear_carpeta(std::string_view nombre, long long nivel, std::string_view padre,
                     std::string_view fecha);
  void crear_archivo(std::string_view nombre, std::string_view contenido, long long nivel,
                     std::string_view padre, std::string_view fecha);
  // Finds the folder (or file) `nombre` of folder (nivel, padre) and plans its release
  // (every check), writing nothing. On the active side each entry of that name of the
  // other kind met first hands kOtroTipo to `avisar`, and none of that name at all
  // kNoExiste; nullopt when there is none of the kind asked for.
  std::optional<EliminacionFat> planear_eliminar(std::string_view nombre, long long nivel,
                                                 std::string_view padre, bool carpeta,
                                                 const AvisosFat& avisar);
  // Writes a planned release (the boot read again: the journal may have counted a record
  // meanwhile), then, on the active side, hands one kLiberado per released entry, in
  // release order.
  void eliminar(const EliminacionFat& eliminacion, const AvisosFat& avisar);
  // Finds the file `nombre` of folder (nivel, padre) that a rename changes, writing
  // nothing; nullopt, with the events planear_eliminar hands for a file, when there is
  // no such file.
  std::optional<RenombreFat> planear_renombre(std::string_view nombre, long long nivel,
                                              std::string_view padre, const AvisosFat& avisar);
  // Renames the planned file to `nuevo` in place.
  void renombrar(const RenombreFat& renombre, std::string_view nuevo);
  // Replaces the content of the file of a file view (`nivel` is the view's depth, the
  // file's nivel + 1), dated `fecha`. A file that no record matches frees and writes
  // nothing.
  void editar(std::string_view contenido, long long nivel, std::string_view nombre,
              long long primer_bloque, std::string_view fecha);

 private:
  // The partition, opened on first need.
  fat_interno::ParticionFat& particion();
  // The partition for a change: its boot read again and its counters checked.
  fat_interno::ParticionFat& para_cambiar();

  DiscoAbierto& disco_;
  Lado lado_;
  std::optional<fat_interno::ParticionFat> p_;
};

}  // namespace tovarn
