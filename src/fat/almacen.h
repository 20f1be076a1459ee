// The FAT table and data store: single records, content chains, release and edit.
//
// Every call opens the image, finds the partition from the selector, checks every
// record and chain number against its region (DiscoDanado otherwise; a chain that
// loops is damage), and keeps the boot's counters and next-free fields exact.
#pragma once

#include <string>
#include <string_view>

#include "registros/fat.h"
#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

Tabla FATobtener_tabla(Contexto& ctx, long long numero, int selector, const Disco& disco);
void FATguardar_tabla(Contexto& ctx, long long numero, int selector, const Disco& disco,
                      const Tabla& tabla);
Datos FATobtener_datos(Contexto& ctx, long long numero, int selector, const Disco& disco);
void FATguardar_datos(Contexto& ctx, long long numero, int selector, const Disco& disco,
                      const Datos& datos);
std::string FATloaddata(Contexto& ctx, long long primero, int selector, const Disco& disco);
// Stores a content as a chain starting at the boot's `siguiente_bloque_libre`
// (51 characters a record, the further ones lowest free first). Callers check room:
// a content the data region cannot hold throws DiscoDanado with nothing written.
void FATguardar(Contexto& ctx, std::string_view contenido, int selector, const Disco& disco);
void FAT_delete_all_data(Contexto& ctx, long long primero, int selector, const Disco& disco);
void FAT_delete_all_tabla(Contexto& ctx, std::string_view path, long long nivel_hijos,
                          long long numero, std::string_view nombre, int selector, int aviso,
                          const Disco& disco);
// `nivel` is the depth of the file view (the file's nivel + 1). A file that no record
// matches frees and writes nothing.
void FATeditar(Contexto& ctx, std::string_view contenido, long long nivel, std::string_view nombre,
               int selector, long long primer_bloque, const Disco& disco);

// Data records a content of `longitud` characters takes (at least 1).
long long FATbloques_para(long long longitud);

}  // namespace tovarn
