// The FAT steps of one user action (the name check, the lookups, the room checks and
// the change) on one partition opened at the first of them, so that a later step finds
// the records an earlier one read still held. Each step does exactly what its one-call
// counterpart does (FATrepetido_carpeta_folder, FATbuscar_entrada, FATexiste_carpeta_nivel,
// FAThay_espacio_crear, FAThay_espacio_editar, FAT_crear_carpeta, FAT_crear_archivo,
// FAT_eliminar_carpeta, FAT_eliminar_archivo, FAT_renombrar_archivo, FATeditar). Between
// the steps nothing of this FAT partition but its journal (the slots and the boot's
// journal counters) may be written, and a change is the last step: a change reads the
// boot again before it starts.
#pragma once

#include <optional>
#include <string_view>

#include "fat/particion.h"

namespace tovarn {

class PasosFat {
 public:
  PasosFat(Contexto& ctx, int selector, const Disco& disco)
      : ctx_(ctx), selector_(selector), disco_(disco) {}

  int repetido(long long nivel, std::string_view padre, std::string_view nombre,
               bool& carpeta_en_nivel);
  std::optional<Tabla> buscar_entrada(long long nivel, std::string_view padre,
                                      std::string_view nombre);
  bool existe_carpeta_nivel(std::string_view nombre, long long nivel);
  // The file of a file view (its nivel, the file's name and first data record).
  bool archivo_existe(long long nivel, std::string_view nombre, long long primer_bloque);
  bool hay_espacio_crear(long long longitud);
  bool hay_espacio_editar(long long nivel, std::string_view nombre, long long primer_bloque,
                          long long longitud);

  void crear_carpeta(std::string_view nombre, long long nivel, std::string_view padre);
  void crear_archivo(std::string_view nombre, std::string_view contenido, long long nivel,
                     std::string_view padre);
  void eliminar(std::string_view nombre, long long nivel, std::string_view padre, bool carpeta,
                std::string_view ruta);
  void renombrar(std::string_view nombre, std::string_view nuevo, long long nivel,
                 std::string_view padre, std::string_view ruta);
  void editar(std::string_view contenido, long long nivel, std::string_view nombre,
              long long primer_bloque);

 private:
  // The partition, opened on first need.
  fat_interno::ParticionFat& particion();
  // The partition for a change: its boot read again and its counters checked.
  fat_interno::ParticionFat& para_cambiar();

  Contexto& ctx_;
  int selector_;
  const Disco& disco_;
  std::optional<fat_interno::ParticionFat> p_;
};

}  // namespace tovarn
