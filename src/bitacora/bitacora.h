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

#include "disco/disco_abierto.h"
#include "imagen/imagen.h"
#include "registros/log.h"

namespace tovarn {

// The longest path a record keeps: a longer one keeps its first 642 bytes.
inline constexpr std::size_t kLogPathMaximo = 642;

// Builds a record (estado "1", the name, the flag, the path, the description cut to
// 507 characters and "..." when it has 509 or more, the date `fecha`) and appends it to
// the journal of that side's partition. Does nothing when that journal is full (callers
// check Bitacora_hay_espacio first, so that a change never goes ahead unrecorded).
void Bitacora_registro(DiscoAbierto& disco, Lado lado, std::string_view tipo_operacion,
                       int es_carpeta, std::string_view path, std::string_view contenido,
                       std::string_view fecha);

// What a record's `estado` says: the change it tells is complete, or under way (written
// before the change's writes, set to done after them).
inline constexpr std::string_view kEstadoHecho = "1";
inline constexpr std::string_view kEstadoEnCurso = "2";

// Appends `log` as it stands (its `estado` included) to the journal of that side's
// partition, moving the counters as Bitacora_registro does, and returns the slot it took;
// 0, with nothing written, when that journal is full.
int Bitacora_anotar(DiscoAbierto& disco, Lado lado, const Log& log);

// Rewrites only the `estado` field of slot k of that side's journal; a slot outside the
// journal is left alone (0 names none).
void Bitacora_poner_estado(DiscoAbierto& disco, Lado lado, int k, std::string_view estado);

// The slot the next record takes; 0 when the journal is full.
int Bitacora_nextfree(DiscoAbierto& disco, Lado lado);

// True when that side's journal has a free slot.
bool Bitacora_hay_espacio(DiscoAbierto& disco, Lado lado);

// Visits the slots 1..`slots` of a journal whose slot 1 lies at absolute offset
// `inicio`, in order, reading them in runs of about 1 MiB; stops early when `visitar`
// returns false. Each record is handed as its 1238 bytes.
void Bitacora_recorrer(
    Imagen& imagen, long long inicio, long long slots,
    const std::function<bool(long long k, std::span<const unsigned char> log)>& visitar);

// The record Bitacora_registro appends.
Log Bitacora_construir(std::string_view tipo_operacion, int es_carpeta, std::string_view path,
                       std::string_view contenido, std::string_view fecha);

}  // namespace tovarn
