// The EXT3 steps of one user action in one folder (the name check, the lookups, the
// room check and the change), on one open partition, the folder's content read once for
// all of them. Each step does exactly what its one-call counterpart does
// (EXT3repetido_carpeta_folder, EXT3buscar_entrada, espejo::ext3_tiene,
// EXT3hay_espacio_crear, EXT3hay_espacio_renombrar, EXT3_crear_carpeta,
// EXT3_crear_archivo, EXT3_eliminar_carpeta, EXT3_eliminar_archivo,
// EXT3_renombrar_archivo); between the steps nothing but the journal may be written,
// and a change is the last step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ext3/particion.h"

namespace tovarn {

class PasosEnCarpeta {
 public:
  PasosEnCarpeta(Contexto& ctx, long long carpeta, int selector, const Disco& disco);

  int repetido(std::string_view nombre);
  std::optional<long long> buscar(std::string_view nombre);
  bool tiene(std::string_view nombre, bool es_carpeta);
  bool hay_espacio(std::string_view nombre, bool es_carpeta, long long longitud);
  bool hay_espacio_renombrar(std::string_view viejo, std::string_view nuevo);
  void crear_carpeta(std::string_view nombre);
  void crear_archivo(std::string_view nombre, std::string_view contenido);
  void eliminar(std::string_view tipo, std::string_view nombre, std::string_view ruta);
  void renombrar(std::string_view viejo, std::string_view nuevo, std::string_view ruta);

 private:
  // The folder's content, walked (and checked) on first need.
  const std::string& contenido();

  ParticionExt3 particion_;
  long long carpeta_;
  int selector_;
  const Disco& disco_;
  std::optional<std::string> contenido_;
};

// The one-call steps' work on an open partition.

// Whether inode k is in use as `tipo` ("dir" or "file"); number 0 is not. A number
// outside the inode table is damage.
bool inodo_es(ParticionExt3& particion, long long k, std::string_view tipo);
// EXT3eliminar and EXT3renombrar: the folder's new content.
std::string eliminar_en(ParticionExt3& particion, std::string_view tipo, std::string_view contenido,
                        std::string_view nombre, int selector, std::string_view ruta,
                        const Disco& disco);
std::string renombrar_en(ParticionExt3& particion, std::string_view contenido,
                         std::string_view viejo, std::string_view nuevo, int selector,
                         std::string_view ruta, const Disco& disco);
// EXT3actualiza.
void actualizar_en(ParticionExt3& particion, std::string_view contenido, std::string_view tipo,
                   long long inodo);

}  // namespace tovarn
