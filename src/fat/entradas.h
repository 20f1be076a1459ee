// FAT entry operations on one folder, addressed by the depth of its entries and its
// name; the lookups the mirrored changes need before they write.
#pragma once

#include <optional>
#include <string_view>

#include "registros/fat.h"
#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// The k-th entry (from 1, in record order) of folder (nivel, padre); a zeroed record
// (estado empty) when there is no such entry.
Tabla FATget_tabla_from_seleccion(Contexto& ctx, int posicion, long long nivel,
                                  std::string_view padre, int selector, const Disco& disco);
// 1 when folder (nivel, padre) of the active partition holds `nombre` ("." and ".."
// always count as taken): prints the in-use message and pauses. Else 0, silent.
int FATrepetido_carpeta_folder(Contexto& ctx, long long nivel, std::string_view padre,
                               std::string_view nombre, const Disco& disco);
// The same check, which also answers from its one pass over the table whether any folder
// called `nombre` lies at depth `nivel` of the active partition, as
// FATexiste_carpeta_nivel(ctx, nombre, nivel, 1, disco) would; set when it returns 0.
int FATrepetido_carpeta_folder(Contexto& ctx, long long nivel, std::string_view padre,
                               std::string_view nombre, const Disco& disco, bool& carpeta_en_nivel);
// Creations take the boot's next free table record (and a file its data records from
// the next free one); callers check room first, and a partition without it throws
// DiscoDanado with nothing written. Deletion and renaming journal what they change.
void FAT_crear_carpeta(Contexto& ctx, std::string_view nombre, long long nivel,
                       std::string_view padre, int selector, const Disco& disco);
void FAT_crear_archivo(Contexto& ctx, std::string_view nombre, std::string_view contenido,
                       long long nivel, std::string_view padre, int selector, const Disco& disco);
void FAT_eliminar_carpeta(Contexto& ctx, std::string_view nombre, long long nivel,
                          std::string_view padre, int selector, std::string_view ruta,
                          const Disco& disco);
void FAT_eliminar_archivo(Contexto& ctx, std::string_view nombre, long long nivel,
                          std::string_view padre, int selector, std::string_view ruta,
                          const Disco& disco);
void FAT_renombrar_archivo(Contexto& ctx, std::string_view nombre, std::string_view nuevo,
                           long long nivel, std::string_view padre, int selector,
                           std::string_view ruta, const Disco& disco);

// Lookups, nothing written:
// the entry of folder (nivel, padre) called `nombre`, or nullopt;
std::optional<Tabla> FATbuscar_entrada(Contexto& ctx, long long nivel, std::string_view padre,
                                       std::string_view nombre, int selector, const Disco& disco);
// whether any folder called `nombre` lies at depth `nivel`, whatever its parent;
bool FATexiste_carpeta_nivel(Contexto& ctx, std::string_view nombre, long long nivel, int selector,
                             const Disco& disco);
// whether there is a free table record and the data records a new file of `longitud`
// characters needs (a folder: longitud < 0, no data record);
bool FAThay_espacio_crear(Contexto& ctx, long long longitud, int selector, const Disco& disco);
// whether the file (nivel of the view, nombre, primer_bloque) can take a content of
// `longitud` characters, counting the records its old chain gives back.
bool FAThay_espacio_editar(Contexto& ctx, long long nivel, std::string_view nombre,
                           long long primer_bloque, long long longitud, int selector,
                           const Disco& disco);

}  // namespace tovarn
