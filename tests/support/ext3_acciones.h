// EXT3 steps for tests, each one user action as the program runs it: the disk opened
// (and held) for it, the steps on the partition of the side asked for, the date taken
// just before a change; its writes are out when the call returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "menus/contexto.h"
#include "registros/disco.h"
#include "registros/ext3.h"

namespace tovarn::prueba {

// The disk opened as a user action opens it.
DiscoAbierto abrir_disco_prueba(Contexto& ctx, const Disco& disco);

// The whole content held under inode k.
std::string ext3_contenido(Contexto& ctx, const Disco& disco, Lado lado, long long k);
void ext3_crear_carpeta(Contexto& ctx, const Disco& disco, Lado lado, long long padre,
                        std::string_view nombre);
void ext3_crear_archivo(Contexto& ctx, const Disco& disco, Lado lado, long long padre,
                        std::string_view nombre, std::string_view contenido);
std::optional<long long> ext3_buscar(Contexto& ctx, const Disco& disco, Lado lado,
                                     long long carpeta, std::string_view nombre);
// Writes folder `carpeta`'s content anew.
void ext3_reescribir(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                     std::string_view contenido);
// A deletion and a rename with their journal records and messages.
void ext3_eliminar(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                   std::string_view tipo, std::string_view nombre, std::string_view ruta);
void ext3_renombrar(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                    std::string_view viejo, std::string_view nuevo, std::string_view ruta);
void ext3_editar(Contexto& ctx, const Disco& disco, Lado lado, long long inodo,
                 std::string_view contenido);
// A content stored outside any folder (as a new entry's content is stored), and the
// release of an inode with everything under it (as a deletion releases it).
long long ext3_guardar_suelto(Contexto& ctx, const Disco& disco, Lado lado,
                              std::string_view contenido, std::string_view tipo = "file");
void ext3_liberar(Contexto& ctx, const Disco& disco, Lado lado, long long inodo);

// The name check as the changes run it: 1, after the in-use alert and its pause, when
// folder `carpeta` has a line called `nombre`; else 0.
int ext3_repetido(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                  std::string_view nombre);
bool ext3_hay_espacio_crear(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                            std::string_view nombre, bool es_carpeta, long long longitud);
bool ext3_hay_espacio_renombrar(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                                std::string_view viejo, std::string_view nuevo);
bool ext3_hay_espacio_editar(Contexto& ctx, const Disco& disco, Lado lado, long long inodo,
                             long long longitud);
// Block k of the active partition as the navigator's display reads it.
Bloque ext3_bloque(Contexto& ctx, const Disco& disco, long long k);
// The navigator's walks of the active partition, printed on the console.
void ext3_listar(Contexto& ctx, const Disco& disco, std::string_view ruta, long long inodo);
int ext3_buscar_en_arbol(Contexto& ctx, const Disco& disco, std::string_view ruta, long long inodo,
                         std::string_view nombre, int tipo, int recursivo);
void ext3_trazar(Contexto& ctx, const Disco& disco, std::string_view ruta, long long inodo,
                 std::string_view path);

}  // namespace tovarn::prueba
