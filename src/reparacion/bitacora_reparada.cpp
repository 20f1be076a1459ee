// Mending one partition's journal.
#include "reparacion/bitacora_reparada.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "disco/almacen.h"
#include "imagen/errores.h"
#include "registros/disco.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"
#include "verificador/informe.h"

namespace tovarn::reparacion {

namespace {

using verificacion::mostrar;

const char* fs(DiscoAbierto& d, Lado lado) {
  return d.particion(lado).sistema == SistemaArchivos::kExt3 ? "EXT3" : "FAT";
}

// The folder flag a journal operation carries, plain or behind "COPIA:"; -1 for none.
int es_carpeta_de(std::string_view operacion) {
  constexpr std::string_view kCopia = "COPIA:";
  if (operacion.starts_with(kCopia)) operacion.remove_prefix(kCopia.size());
  constexpr std::array<std::pair<std::string_view, int>, 6> kOperaciones{{{"Crear carpeta", 1},
                                                                          {"Crear archivo", 0},
                                                                          {"Eliminar carpeta", 1},
                                                                          {"Eliminar archivo", 0},
                                                                          {"Renombrar archivo", 0},
                                                                          {"Editar archivo", 0}}};
  for (const auto& [nombre, carpeta] : kOperaciones) {
    if (nombre == operacion) return carpeta;
  }
  return -1;
}

// Slot 1 and the slot count of that side's journal; nullopt when its first record
// cannot be read (the partition is laid out anew later, its journal kept).
std::optional<std::pair<long long, long long>> diario(DiscoAbierto& d, Lado lado) {
  Particion part = d.particion(lado);
  try {
    if (part.sistema == SistemaArchivos::kExt3) {
      Ext3Layout l = abrir_ext3(d.imagen(), part.inicio);
      return std::make_pair(l.log(1), l.n);
    }
    FatLayout l = abrir_fat(d.imagen(), part.inicio);
    return std::make_pair(l.log(1), l.n);
  } catch (const DiscoDanado&) {
    return std::nullopt;
  }
}

}  // namespace

bool en_blanco(const Log& log) {
  return en_cero(log.bytes);
}

// Keeps the records that read whole, in their order from slot 1, each marked done;
// the slots after them blank.
void reparar_bitacora(DiscoAbierto& d, Lado lado,
                      const std::function<void(const std::string&)>& arreglo) {
  auto donde = diario(d, lado);
  if (!donde) return;
  const auto [inicio, n] = *donde;
  const std::string quien = std::string("Bitacora ") + fs(d, lado);
  Imagen& img = d.imagen();
  // Only the records kept are held, and whether each slot was blank: a journal is
  // most of its partition, and holding every slot would hold most of the disk.
  std::vector<char> blanca(static_cast<std::size_t>(n), 0);
  std::vector<Log> guardar;
  for (long long k = 1; k <= n; ++k) {
    Log log = img.leer_registro<Log>(inicio + (k - 1) * Log::kTamano);
    blanca[static_cast<std::size_t>(k - 1)] = en_blanco(log) ? 1 : 0;
    const long long estado = log.numero(Log::estado);
    if (estado == 0) {
      if (blanca[static_cast<std::size_t>(k - 1)] == 0) {
        arreglo(formato("%s: la ranura %lld estaba libre y no en blanco: queda en blanco",
                        quien.c_str(), k));
      }
      continue;
    }
    const std::string operacion = log.texto(Log::tipo_operacion);
    const int carpeta = es_carpeta_de(operacion);
    if (carpeta < 0 || log.texto(Log::fecha_transaccion).empty()) {
      arreglo(formato("%s: la ranura %lld no se puede leer entera (operacion '%s'): se descarta",
                      quien.c_str(), k, mostrar(operacion).c_str()));
      continue;
    }
    if (!log.es(Log::estado, "1")) {
      arreglo(formato("%s: la ranura %lld (%s) tenia estado %lld: queda como hecha", quien.c_str(),
                      k, mostrar(operacion).c_str(), estado));
      log.poner(Log::estado, "1");
    }
    if (!log.es(Log::es_carpeta, carpeta != 0 ? "1" : "0")) {
      arreglo(formato("%s: la ranura %lld tenia es_carpeta '%s': queda en %d", quien.c_str(), k,
                      mostrar(log.texto(Log::es_carpeta)).c_str(), carpeta));
      log.poner(Log::es_carpeta, carpeta);
    }
    guardar.push_back(log);
  }
  bool movidos = false;
  const Log vacio;
  for (long long k = 1; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const long long offset = inicio + (k - 1) * Log::kTamano;
    if (i >= guardar.size()) {
      // Blank it must be: a slot that was is left alone.
      if (blanca[i] == 0) img.escribir_registro(offset, vacio);
      continue;
    }
    // Each slot is written after it is read, apart from the others: it reads as it was.
    const Log antes = img.leer_registro<Log>(offset);
    if (guardar[i].bytes == antes.bytes) continue;
    if (antes.numero(Log::estado) == 0) movidos = true;
    img.escribir_registro(offset, guardar[i]);
  }
  if (movidos) {
    arreglo(formato("%s: sus registros quedan seguidos desde la ranura 1", quien.c_str()));
  }
}

}  // namespace tovarn::reparacion
