// A partition's journal: append a record, find the next free slot.
//
// EXT3 keeps `cantidad_logs` slots at `inicio_bitacora` and finds the next free one by
// scanning; FAT keeps as many slots as table records at `inicio_log` and names the next
// one in `siguiente_log_libre`. No record is ever written outside the journal area and
// no counter leaves the range 0..slots.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "registros/log.h"
#include "menus/contexto.h"
#include "registros/disco.h"
#include "imagen/imagen.h"

namespace tovarn {

// The longest path a record keeps: a longer one keeps its first 642 bytes.
inline constexpr std::size_t kLogPathMaximo = 642;

// Builds a record (estado "1", the name, the flag, the path, the description cut to
// 507 characters and "..." when it has 509 or more, the date) and appends it to the
// journal of the selected partition. Does nothing when that journal is full (callers
// check Bitacora_hay_espacio first, so that a change never goes ahead unrecorded).
void Bitacora_registro(Contexto& ctx, std::string_view tipo_operacion, int es_carpeta,
                       std::string_view path, std::string_view contenido, int selector,
                       const Disco& disco);

// The slot the next record takes; 0 when the journal is full.
int Bitacora_nextfree(Contexto& ctx, int selector, const Disco& disco);

// Counts the record in the partition's first record and writes it into slot k.
// A slot outside the journal is refused (nothing written).
void Bitacora_guardar(Contexto& ctx, int k, int selector, const Disco& disco, const Log& log);

// True when the selected partition's journal has a free slot.
bool Bitacora_hay_espacio(Contexto& ctx, int selector, const Disco& disco);

// Visits the slots 1..`slots` of a journal whose slot 1 lies at absolute offset
// `inicio`, in order, reading them in runs of about 1 MiB; stops early when `visitar`
// returns false. Each record is handed as its 1238 bytes.
void Bitacora_recorrer(
    Imagen& imagen, long long inicio, long long slots,
    const std::function<bool(long long k, std::span<const unsigned char> log)>& visitar);

// The record Bitacora_registro would append (exposed for tests and the verifier).
Log Bitacora_construir(Contexto& ctx, std::string_view tipo_operacion, int es_carpeta,
                       std::string_view path, std::string_view contenido);

}  // namespace tovarn
