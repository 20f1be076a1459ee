// One FAT step at a time for tests: each opens the disk for itself, as one user action
// does, and runs the step as the mirrored changes run it (the date taken just before a
// creation or an edit, a deletion or a rename journaled on its side, the lines printed).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "menus/contexto.h"
#include "registros/disco.h"
#include "registros/fat.h"

namespace tovarn::prueba {

void fat_crear_carpeta(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                       long long nivel, std::string_view padre);
void fat_crear_archivo(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                       std::string_view contenido, long long nivel, std::string_view padre);
void fat_eliminar(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                  long long nivel, std::string_view padre, bool carpeta, std::string_view ruta);
void fat_renombrar(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                   std::string_view nuevo, long long nivel, std::string_view padre,
                   std::string_view path);
void fat_editar(Contexto& ctx, const Disco& disco, Lado lado, std::string_view contenido,
                long long nivel, std::string_view nombre, long long primer_bloque);
// The name check of the active partition, with its pause when the name is taken.
int fat_repetido(Contexto& ctx, const Disco& disco, long long nivel, std::string_view padre,
                 std::string_view nombre, bool& carpeta_en_nivel);
int fat_repetido(Contexto& ctx, const Disco& disco, long long nivel, std::string_view padre,
                 std::string_view nombre);
std::optional<Tabla> fat_buscar_entrada(Contexto& ctx, const Disco& disco, Lado lado,
                                        long long nivel, std::string_view padre,
                                        std::string_view nombre);
bool fat_existe_carpeta_nivel(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                              long long nivel);
bool fat_hay_espacio_crear(Contexto& ctx, const Disco& disco, Lado lado, long long longitud);
bool fat_hay_espacio_editar(Contexto& ctx, const Disco& disco, Lado lado, long long nivel,
                            std::string_view nombre, long long primer_bloque, long long longitud);
// The content of the chain from data record `primero` (FATloaddata).
std::string fat_contenido(Contexto& ctx, const Disco& disco, Lado lado, long long primero);

}  // namespace tovarn::prueba
