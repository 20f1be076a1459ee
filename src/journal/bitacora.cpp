// Appending records to either file system's journal.
#include "journal/bitacora.h"

#include <algorithm>
#include <string>
#include <vector>

#include "disk/mbr.h"
#include "ext3/layout.h"
#include "fat/layout.h"
#include "shell/ayudas.h"

namespace tovarn {

namespace {

// The path is read from ctx.g.directorio only after set_disco has run with this disk's name, so
// the order of the two lines matters.
Imagen abrir(Contexto& ctx, const Disco& disco) {
  set_disco(ctx, disco.texto(Disco::nombre));
  return Imagen(ctx.entorno.abrir(ctx.g.directorio));
}

// The next free EXT3 slot: the first whose `estado` reads 0.
int siguiente_ext3(Imagen& img, const Ext3Layout& l) {
  // Stays 0 when no slot reads 0, which the callers take as a full journal.
  int libre = 0;
  Bitacora_recorrer(img, l.log(1), l.n, [&](long long k, std::span<const unsigned char> r) {
    if (leer_numero_campo(r, Log::estado) != 0) return true;
    libre = static_cast<int>(k);
    return false;
  });
  return libre;
}

}  // namespace

// Visits slots 1 to `slots` in order until `visitar` returns false. The span points into a buffer
// that the next read overwrites, so `visitar` must copy what it wants to keep.
void Bitacora_recorrer(
    Imagen& imagen, long long inicio, long long slots,
    const std::function<bool(long long k, std::span<const unsigned char> log)>& visitar) {
  constexpr long long kTamano = Log::kTamano;
  constexpr long long kPorLectura = (1 << 20) / kTamano;
  std::vector<unsigned char> buf;
  for (long long k = 1; k <= slots; k += kPorLectura) {
    // The last read is cut to what remains: if a read held 1000 records, 2500 slots would need
    // reads at k = 1, 1001 and 2001, the last of 500.
    long long cuantos = std::min(kPorLectura, slots - k + 1);
    buf.resize(static_cast<std::size_t>(cuantos * kTamano));
    imagen.leer(inicio + (k - 1) * kTamano, buf);
    for (long long i = 0; i < cuantos; ++i) {
      std::span<const unsigned char> r(buf.data() + i * kTamano, Log::kTamano);
      if (!visitar(k + i, r)) return;
    }
  }
}

Log Bitacora_construir(Contexto& ctx, std::string_view tipo_operacion, int es_carpeta,
                       std::string_view path, std::string_view contenido) {
  // Runs before ctx.g.fecha is copied into the record below.
  settime(ctx);
  Log log;
  log.poner(Log::estado, "1");
  log.poner(Log::tipo_operacion, tipo_operacion);
  log.poner(Log::es_carpeta, es_carpeta);
  // A text field ends at its first NUL; a longer path keeps its first bytes.
  path = path.substr(0, std::min(path.find('\0'), kLogPathMaximo));
  log.poner(Log::path, path);
  std::string_view c = contenido.substr(0, static_cast<std::size_t>(getsize(contenido)));
  // Up to 508 bytes are stored whole; a text of 600 keeps its first 507 plus the dots, 510 in all.
  if (c.size() < 509) {
    log.poner(Log::contenido, c);
  } else {
    log.poner(Log::contenido, std::string(c.substr(0, 507)) + "...");
  }
  log.poner(Log::fecha_transaccion, ctx.g.fecha);
  return log;
}

// A full journal drops the record without an error, so a caller that cares asks
// Bitacora_hay_espacio first.
void Bitacora_registro(Contexto& ctx, std::string_view tipo_operacion, int es_carpeta,
                       std::string_view path, std::string_view contenido, int selector,
                       const Disco& disco) {
  Log log = Bitacora_construir(ctx, tipo_operacion, es_carpeta, path, contenido);
  int k = Bitacora_nextfree(ctx, selector, disco);
  if (k == 0) return;
  Bitacora_guardar(ctx, k, selector, disco, log);
}

// EXT3 finds the slot by scanning the records, FAT by the number kept in its boot record. Nothing
// is reserved: the answer stays the same until Bitacora_guardar writes.
int Bitacora_nextfree(Contexto& ctx, int selector, const Disco& disco) {
  Imagen img = abrir(ctx, disco);
  Particion p = ubicar_particion(img, selector);
  if (p.sistema == SistemaArchivos::kExt3) {
    return siguiente_ext3(img, abrir_ext3(img, p.inicio));
  }
  Boot boot;
  FatLayout l = abrir_fat(img, p.inicio, &boot);
  long long k = boot.numero(Boot::siguiente_log_libre);
  if (k == l.n + 1) return 0;  // every slot is in use
  if (k < 1 || k > l.n) throw DiscoDanado("siguiente log libre invalido: " + std::to_string(k));
  return static_cast<int>(k);
}

// A slot outside 1..n is ignored and nothing is written. On EXT3 no next slot is stored: the
// record's own `estado` marks it as taken.
void Bitacora_guardar(Contexto& ctx, int k, int selector, const Disco& disco, const Log& log) {
  Imagen img = abrir(ctx, disco);
  Particion p = ubicar_particion(img, selector);
  if (p.sistema == SistemaArchivos::kExt3) {
    Superbloque sb;
    Ext3Layout l = abrir_ext3(img, p.inicio, &sb);
    if (k < 1 || k > l.n) return;
    long long libres = sb.numero(Superbloque::logs_libres);
    if (libres > 0) sb.poner(Superbloque::logs_libres, libres - 1);
    img.escribir_registro(p.inicio, sb);
    img.escribir_registro(l.log(k), log);
    return;
  }
  Boot boot;
  FatLayout l = abrir_fat(img, p.inicio, &boot);
  if (k < 1 || k > l.n) return;
  // Filling the last slot n stores n + 1, the value Bitacora_nextfree reads as full.
  boot.poner(Boot::siguiente_log_libre, static_cast<long long>(k) + 1);
  long long libres = boot.numero(Boot::logs_libres);
  if (libres > 0) boot.poner(Boot::logs_libres, libres - 1);
  long long usados = boot.numero(Boot::logs_usados);
  // The counters stop at their limits, 0 free and n used, even if the image held inconsistent
  // values.
  if (usados < l.n) boot.poner(Boot::logs_usados, usados + 1);
  img.escribir_registro(p.inicio, boot);
  img.escribir_registro(l.log(k), log);
}

// Writes nothing, but on FAT it throws DiscoDanado like Bitacora_nextfree when the stored slot
// number is out of range.
bool Bitacora_hay_espacio(Contexto& ctx, int selector, const Disco& disco) {
  return Bitacora_nextfree(ctx, selector, disco) != 0;
}

}  // namespace tovarn
