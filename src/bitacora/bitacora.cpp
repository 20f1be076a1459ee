// Appending records to either file system's journal.
#include "bitacora/bitacora.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "disco/mbr.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"

namespace tovarn {

namespace {

bool en_uso(std::span<const unsigned char> log) {
  return leer_numero_campo(log, Log::estado) != 0;
}

// The first EXT3 slot whose `estado` reads 0, by scanning; 0 when there is none.
int primer_libre(Imagen& img, const Ext3Layout& l) {
  int libre = 0;
  Bitacora_recorrer(img, l.log(1), l.n, [&](long long k, std::span<const unsigned char> r) {
    if (en_uso(r)) return true;
    libre = static_cast<int>(k);
    return false;
  });
  return libre;
}

// The next free EXT3 slot: the first whose `estado` reads 0 (0 when none is).
//
// Records are only ever appended, each into the first free slot, and formatting clears
// the whole journal, so on every image this program writes the used slots are exactly
// 1..u and `logs_libres` is n - u. The slot the counters name, k = cantidad_logs -
// logs_libres + 1, is then the scan's answer whenever slot k - 1 is in use (or k is 1)
// and slot k is free; k = n + 1 with slot n in use is a full journal. Two slots read
// instead of up to n. When the counters name anything else the journal is scanned.
// (A journal with a free slot below a used one is not one this program writes; there
// the counters' slot is taken when it fits, where a scan would take the hole.)
int siguiente_ext3(Imagen& img, const Ext3Layout& l, const Superbloque& sb) {
  long long k = sb.numero(Superbloque::cantidad_logs) - sb.numero(Superbloque::logs_libres) + 1;
  if (k >= 1 && k <= l.n + 1) {
    long long desde = std::max(1LL, k - 1);
    long long hasta = std::min(l.n, k);
    std::array<unsigned char, 2 * Log::kTamano> par;
    std::span<unsigned char> leidos(par.data(),
                                    static_cast<std::size_t>(hasta - desde + 1) * Log::kTamano);
    img.leer(l.log(desde), leidos);
    auto slot = [&](long long j) {
      return std::span<const unsigned char>(leidos).subspan(
          static_cast<std::size_t>(j - desde) * Log::kTamano, Log::kTamano);
    };
    bool anterior_usado = k == 1 || en_uso(slot(k - 1));
    if (k == l.n + 1 && anterior_usado) return 0;
    if (k <= l.n && anterior_usado && !en_uso(slot(k))) return static_cast<int>(k);
  }
  return primer_libre(img, l);
}

}  // namespace

void Bitacora_recorrer(
    Imagen& imagen, long long inicio, long long slots,
    const std::function<bool(long long k, std::span<const unsigned char> log)>& visitar) {
  constexpr long long kTamano = Log::kTamano;
  // A scan usually stops early: the runs start small and double up to about 64 KiB, and
  // the buffer is only ever read into, never cleared. Runs of 1 MiB needed a buffer that
  // the allocator maps afresh at each scan, each of its pages a fault.
  constexpr long long kMaximo = std::max<long long>(1, (1 << 16) / kTamano);
  long long por_lectura = std::min<long long>(16, kMaximo);
  std::unique_ptr<unsigned char[]> buf;
  long long capacidad = 0;
  for (long long k = 1; k <= slots;
       k += por_lectura, por_lectura = std::min(2 * por_lectura, kMaximo)) {
    long long cuantos = std::min(por_lectura, slots - k + 1);
    if (cuantos > capacidad) {
      buf = std::make_unique_for_overwrite<unsigned char[]>(
          static_cast<std::size_t>(cuantos * kTamano));
      capacidad = cuantos;
    }
    imagen.leer(inicio + (k - 1) * kTamano,
                std::span<unsigned char>(buf.get(), static_cast<std::size_t>(cuantos * kTamano)));
    for (long long i = 0; i < cuantos; ++i) {
      std::span<const unsigned char> r(buf.get() + i * kTamano, Log::kTamano);
      if (!visitar(k + i, r)) return;
    }
  }
}

Log Bitacora_construir(std::string_view tipo_operacion, int es_carpeta, std::string_view path,
                       std::string_view contenido, std::string_view fecha) {
  Log log;
  log.poner(Log::estado, "1");
  log.poner(Log::tipo_operacion, tipo_operacion);
  log.poner(Log::es_carpeta, es_carpeta);
  // A text field ends at its first NUL; a longer path keeps its first bytes.
  path = path.substr(0, std::min(path.find('\0'), kLogPathMaximo));
  log.poner(Log::path, path);
  std::string_view c = contenido.substr(0, static_cast<std::size_t>(getsize(contenido)));
  if (c.size() < 509) {
    log.poner(Log::contenido, c);
  } else {
    log.poner(Log::contenido, std::string(c.substr(0, 507)) + "...");
  }
  log.poner(Log::fecha_transaccion, fecha);
  return log;
}

namespace {

// The journal of one partition with its first record, read once for a lookup and the
// append that follows it.
struct Diario {
  Particion particion{};
  Superbloque sb;
  Ext3Layout ext3;
  Boot boot;
  FatLayout fat;
};

Diario leer_diario(DiscoAbierto& disco, Lado lado) {
  Imagen& img = disco.imagen();
  Diario d;
  d.particion = disco.particion(lado);
  if (d.particion.sistema == SistemaArchivos::kExt3) {
    d.ext3 = abrir_ext3(img, d.particion.inicio, &d.sb);
  } else {
    d.fat = abrir_fat(img, d.particion.inicio, &d.boot);
  }
  return d;
}

int siguiente(Imagen& img, const Diario& d) {
  if (d.particion.sistema == SistemaArchivos::kExt3) return siguiente_ext3(img, d.ext3, d.sb);
  long long k = d.boot.numero(Boot::siguiente_log_libre);
  if (k == d.fat.n + 1) return 0;  // every slot is in use
  if (k < 1 || k > d.fat.n) {
    throw DiscoDanado("siguiente log libre invalido: " + std::to_string(k));
  }
  return static_cast<int>(k);
}

// The record goes first and the counters after it: a stop between the two leaves the
// record in its slot with the counters one behind, which every reader of the journal
// finds by the record's own `estado` (a record under way is then a mark to recover),
// never counters moved for a record that is not there.
void guardar(Imagen& img, Diario& d, int k, const Log& log) {
  long long inicio = d.particion.inicio;
  if (d.particion.sistema == SistemaArchivos::kExt3) {
    if (k < 1 || k > d.ext3.n) return;
    long long libres = d.sb.numero(Superbloque::logs_libres);
    if (libres > 0) d.sb.poner(Superbloque::logs_libres, libres - 1);
    img.escribir_registro(d.ext3.log(k), log);
    img.escribir_registro(inicio, d.sb);
    return;
  }
  if (k < 1 || k > d.fat.n) return;
  d.boot.poner(Boot::siguiente_log_libre, static_cast<long long>(k) + 1);
  long long libres = d.boot.numero(Boot::logs_libres);
  if (libres > 0) d.boot.poner(Boot::logs_libres, libres - 1);
  long long usados = d.boot.numero(Boot::logs_usados);
  if (usados < d.fat.n) d.boot.poner(Boot::logs_usados, usados + 1);
  img.escribir_registro(d.fat.log(k), log);
  img.escribir_registro(inicio, d.boot);
}

}  // namespace

void Bitacora_registro(DiscoAbierto& disco, Lado lado, std::string_view tipo_operacion,
                       int es_carpeta, std::string_view path, std::string_view contenido,
                       std::string_view fecha) {
  Bitacora_anotar(disco, lado,
                  Bitacora_construir(tipo_operacion, es_carpeta, path, contenido, fecha));
}

int Bitacora_anotar(DiscoAbierto& disco, Lado lado, const Log& log) {
  Diario d = leer_diario(disco, lado);
  int k = siguiente(disco.imagen(), d);
  if (k == 0) return 0;
  guardar(disco.imagen(), d, k, log);
  return k;
}

void Bitacora_poner_estado(DiscoAbierto& disco, Lado lado, int k, std::string_view estado) {
  if (k < 1) return;
  Diario d = leer_diario(disco, lado);
  bool ext3 = d.particion.sistema == SistemaArchivos::kExt3;
  if (k > (ext3 ? d.ext3.n : d.fat.n)) return;
  Log campo;
  campo.poner(Log::estado, estado);
  std::span<const unsigned char> bytes(campo.bytes.data() + Log::estado.offset, Log::estado.ancho);
  disco.imagen().escribir(
      (ext3 ? d.ext3.log(k) : d.fat.log(k)) + static_cast<long long>(Log::estado.offset), bytes);
}

int Bitacora_nextfree(DiscoAbierto& disco, Lado lado) {
  return siguiente(disco.imagen(), leer_diario(disco, lado));
}

bool Bitacora_hay_espacio(DiscoAbierto& disco, Lado lado) {
  return Bitacora_nextfree(disco, lado) != 0;
}

}  // namespace tovarn
