// Text length, date stamps, the image path and the store's start-up check.
#include "shell/ayudas.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "shell/errores.h"

namespace tovarn {

// Small helpers that the menus and reports lean on: text length, date stamps, image paths,
// directory creation and printf-style formatting. Both date stamps start from `momento_actual` and
// land in the same field, `ctx.g.fecha`, so the last call decides its format. `inicializacion`
// ends the run by exception when the store's directory cannot be had.
int getsize(std::string_view texto) {
  int n = 0;
  for (char c : texto) {
    if (c == '\0' || static_cast<unsigned char>(c) == 127) break;
    ++n;
  }
  return n;
}

namespace {

// SOURCE_DATE_EPOCH when it holds a whole number of seconds (digits only) that the
// calendar can show; anything else is ignored.
bool momento_fijo(std::tm& t) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return false;
  long long s = 0;
  for (const char* p = epoch; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    // Tests for overflow before multiplying. With a 64-bit maximum of 9223372036854775807, s =
    // 922337203685477580 accepts a next digit of 7 but refuses 8.
    if (s > (std::numeric_limits<long long>::max() - (*p - '0')) / 10) return false;
    s = s * 10 + (*p - '0');
  }
  if (s > std::numeric_limits<std::time_t>::max()) return false;
  std::time_t tt = static_cast<std::time_t>(s);
  // The fixed moment is broken down in UTC, so the result does not depend on the machine's time
  // zone; the clock in `momento_actual` uses local time.
  return gmtime_r(&tt, &t) != nullptr;
}

}  // namespace

std::tm momento_actual() {
  std::tm t{};
  if (momento_fijo(t)) return t;
  std::time_t ahora = std::time(nullptr);
  localtime_r(&ahora, &t);
  return t;
}

namespace {
std::string strftime_de(const std::tm& t, const char* plantilla) {
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, plantilla, &t);
  return std::string(buf, n);
}
}  // namespace

std::string formato_fecha(const std::tm& t) {
  return strftime_de(t, "%d/%m/%y %H:%M");
}
std::string formato_fecha_reporte(const std::tm& t) {
  // Has no slash, space or colon, so the stamp can be part of a file name.
  return strftime_de(t, "%d_%m_%y-%H_%M");
}

void settime(Contexto& ctx) {
  ctx.g.fecha = formato_fecha(momento_actual());
}
void settime_reporte(Contexto& ctx) {
  ctx.g.fecha = formato_fecha_reporte(momento_actual());
}

void set_disco(Contexto& ctx, std::string_view nombre) {
  ctx.g.directorio = std::string(sistema) + std::string(nombre);
}

bool asegurar_directorio(Contexto& ctx, const char* directorio) {
  // Opening comes first, so an existing directory succeeds without a mkdir. Each failed round
  // prints "no", and the next round also accepts a directory that has appeared meanwhile.
  for (int intento = 0; intento < 5; ++intento) {
    if (DIR* d = ::opendir(directorio)) {
      ::closedir(d);
      return true;
    }
    if (::mkdir(directorio, 0777) == 0) return true;
    ctx.consola.escribir("no");
  }
  ctx.consola.salto();
  return false;
}

void inicializacion(Contexto& ctx) {
  if (!asegurar_directorio(ctx, sistema)) {
    ctx.consola.linea("No se pudo crear el directorio sistema/");
    throw SalidaPrograma(1);
  }
}

std::string formato(const char* plantilla, ...) {
  va_list args;
  va_start(args, plantilla);
  va_list copia;
  // Measuring uses up an argument list, so the first pass works on a copy and `args` stays fresh
  // for the second.
  va_copy(copia, args);
  int n = std::vsnprintf(nullptr, 0, plantilla, copia);
  va_end(copia);
  std::string out;
  if (n > 0) {
    // One extra byte holds the terminator that vsnprintf writes; it is left out of the result. An
    // empty or failed format returns an empty string.
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), plantilla, args);
    out.assign(buf.data(), static_cast<std::size_t>(n));
  }
  va_end(args);
  return out;
}

}  // namespace tovarn
