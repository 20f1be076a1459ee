// Text length, date stamps, the image path and the store's start-up check.
#include "menus/ayudas.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

#include "imagen/errores.h"

namespace tovarn {

int getsize(std::string_view texto) {
  // Two memchr scans find the first NUL and the first 127 far faster than a loop does;
  // every piece of every content read is measured this way.
  std::size_t n = texto.size();
  if (const void* nul = std::memchr(texto.data(), '\0', n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(nul) - texto.data());
  }
  if (const void* del = std::memchr(texto.data(), 127, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(del) - texto.data());
  }
  return static_cast<int>(n);
}

bool tiene_control(std::string_view texto) {
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto b = static_cast<unsigned char>(texto[i]);
    if (b < 0x20 || b == 0x7f) return true;
    if (b == 0xc2 && i + 1 < texto.size()) {
      const auto siguiente = static_cast<unsigned char>(texto[i + 1]);
      if (siguiente >= 0x80 && siguiente <= 0x9f) return true;
    }
  }
  return false;
}

bool nombre_de_disco_valido(std::string_view nombre) {
  constexpr std::size_t kNombreMaximo = 50;
  return !nombre.empty() && nombre.size() <= kNombreMaximo &&
         nombre.find('/') == std::string_view::npos && !tiene_control(nombre) && nombre != "." &&
         nombre != "..";
}

namespace {

constexpr char kEpoca[] = "SOURCE_DATE_EPOCH=";
constexpr std::size_t kLargoEpoca = sizeof kEpoca - 1;

// The SOURCE_DATE_EPOCH entry of the environment (its value), or null. Every date
// stamp asks, so the entry's place is remembered and the list is searched again only
// when it may have changed: another list, another entry in that place, or, when the
// variable was absent, another number of entries or another last one (a variable
// that is set or dropped always changes one of these).
const char* valor_de_epoca() {
  static char** lista = nullptr;
  static std::size_t lugar = 0;  // the entry's index, or the number of entries
  static const char* entrada = nullptr;
  static const char* ultima = nullptr;  // the last entry, when the variable is absent
  char** ahora = environ;
  if (ahora != nullptr && ahora == lista) {
    if (entrada != nullptr && ahora[lugar] == entrada) return entrada + kLargoEpoca;
    if (entrada == nullptr && ahora[lugar] == nullptr &&
        (lugar == 0 || ahora[lugar - 1] == ultima)) {
      return nullptr;
    }
  }
  lista = ahora;
  entrada = nullptr;
  lugar = 0;
  if (ahora == nullptr) return nullptr;
  for (; ahora[lugar] != nullptr; ++lugar) {
    if (std::strncmp(ahora[lugar], kEpoca, kLargoEpoca) == 0) {
      entrada = ahora[lugar];
      return entrada + kLargoEpoca;
    }
  }
  ultima = lugar == 0 ? nullptr : ahora[lugar - 1];
  return nullptr;
}

// SOURCE_DATE_EPOCH when it holds a whole number of seconds (digits only) that the
// calendar can show; anything else is ignored. The last value seen and what it gave
// are kept, since every stamp of a run reads the same one.
bool segundos_fijos(long long& segundos) {
  static std::string ultimo_texto;
  static bool ultimo_valido = false;
  static long long ultimos = 0;
  const char* epoch = valor_de_epoca();
  if (epoch == nullptr || *epoch == '\0') return false;
  if (ultimo_texto == epoch) {
    segundos = ultimos;
    return ultimo_valido;
  }
  ultimo_texto = epoch;
  ultimo_valido = false;
  long long s = 0;
  for (const char* p = epoch; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (s > (std::numeric_limits<long long>::max() - (*p - '0')) / 10) return false;
    s = s * 10 + (*p - '0');
  }
  if (s > std::numeric_limits<std::time_t>::max()) return false;
  std::tm t{};
  std::time_t tt = static_cast<std::time_t>(s);
  if (gmtime_r(&tt, &t) == nullptr) return false;
  ultimo_valido = true;
  segundos = ultimos = s;
  return true;
}

// Which moment a stamp shows: fixed seconds (read as UTC) or the clock's (local time).
struct Clave {
  bool fija;
  long long segundos;
  bool operator==(const Clave&) const = default;
};

Clave clave_actual() {
  long long s = 0;
  if (segundos_fijos(s)) return {true, s};
  return {false, static_cast<long long>(std::time(nullptr))};
}

// The calendar form of a moment (all zero when the calendar cannot show it).
std::tm calendario_de(const Clave& clave) {
  std::tm t{};
  std::time_t tt = static_cast<std::time_t>(clave.segundos);
  bool bien = clave.fija ? gmtime_r(&tt, &t) != nullptr : localtime_r(&tt, &t) != nullptr;
  return bien ? t : std::tm{};
}

}  // namespace

std::tm momento_actual() {
  return calendario_de(clave_actual());
}

namespace {

std::string strftime_de(const std::tm& t, const char* plantilla) {
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, plantilla, &t);
  return std::string(buf, n);
}

// "dd?mm?yy?HH?MM" with the four separators given, as strftime writes "%d?%m?%y?%H?%M";
// a moment with a field beyond two digits (never one the calendar gives) is left to it.
std::string fecha_con(const std::tm& t, const char (&separadores)[5], const char* plantilla) {
  const int campos[5] = {t.tm_mday, t.tm_mon + 1, t.tm_year % 100, t.tm_hour, t.tm_min};
  if (t.tm_year < 0) return strftime_de(t, plantilla);
  std::string s(14, '\0');
  for (int i = 0; i < 5; ++i) {
    if (campos[i] < 0 || campos[i] > 99) return strftime_de(t, plantilla);
    s[static_cast<std::size_t>(3 * i)] = static_cast<char>('0' + campos[i] / 10);
    s[static_cast<std::size_t>(3 * i + 1)] = static_cast<char>('0' + campos[i] % 10);
    if (i < 4) s[static_cast<std::size_t>(3 * i + 2)] = separadores[i];
  }
  return s;
}

}  // namespace

std::string formato_fecha(const std::tm& t) {
  return fecha_con(t, "// :", "%d/%m/%y %H:%M");
}
std::string formato_fecha_reporte(const std::tm& t) {
  return fecha_con(t, "__-_", "%d_%m_%y-%H_%M");
}

void settime(Contexto& ctx) {
  // The stamp of the same second as the last one is the same text.
  static Clave ultima{false, -1};
  static std::string fecha;
  Clave clave = clave_actual();
  if (!(clave == ultima) || fecha.empty()) {
    fecha = formato_fecha(calendario_de(clave));
    ultima = clave;
  }
  ctx.g.fecha = fecha;
}
void settime_reporte(Contexto& ctx) {
  ctx.g.fecha = formato_fecha_reporte(momento_actual());
}

void set_disco(Contexto& ctx, std::string_view nombre) {
  std::string& d = ctx.g.directorio;
  std::less_equal<const char*> no_despues;
  if (no_despues(d.data(), nombre.data()) && no_despues(nombre.data(), d.data() + d.size())) {
    d = std::string(sistema) + std::string(nombre);  // a name taken from the path itself
    return;
  }
  // Most operations name the disk the last one did: the path then stands as it is.
  const std::string_view almacen(sistema);
  if (d.size() == almacen.size() + nombre.size() &&
      std::string_view(d).substr(almacen.size()) == nombre &&
      std::string_view(d).substr(0, almacen.size()) == almacen) {
    return;
  }
  // Built in place: the path's room is kept from one operation to the next.
  d.assign(sistema).append(nombre);
}

bool asegurar_directorio(Contexto& ctx, const char* directorio) {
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

namespace {

template <class Entero>
void anadir_entero(std::string& out, Entero v) {
  char buf[24];
  auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, fin);
}

// Renders the plain conversions the program's texts use (%d, %lld, %s, %%) without
// vsnprintf, whose set-up outweighs the work for a short menu line. False, with `args`
// partly consumed, at anything else (a flag, a width, another conversion, a null text),
// which is then left to vsnprintf.
bool formato_simple(std::string& out, const char* plantilla, va_list args) {
  for (const char* p = plantilla; *p != '\0'; ++p) {
    if (*p != '%') {
      const char* fin = std::strchr(p, '%');
      if (fin == nullptr) fin = p + std::strlen(p);
      out.append(p, fin);
      p = fin - 1;
      continue;
    }
    if (p[1] == '%') {
      out.push_back('%');
      p += 1;
    } else if (p[1] == 'd') {
      anadir_entero(out, va_arg(args, int));
      p += 1;
    } else if (p[1] == 'l' && p[2] == 'l' && p[3] == 'd') {
      anadir_entero(out, va_arg(args, long long));
      p += 3;
    } else if (p[1] == 's') {
      const char* texto = va_arg(args, const char*);
      if (texto == nullptr) return false;
      out.append(texto);
      p += 1;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string formato(const char* plantilla, ...) {
  std::string out;
  va_list args;
  va_start(args, plantilla);
  va_list copia;
  va_copy(copia, args);
  bool hecho = formato_simple(out, plantilla, args);
  va_end(args);
  if (!hecho) {
    char corto[256];
    va_list medida;
    va_copy(medida, copia);
    int n = std::vsnprintf(corto, sizeof corto, plantilla, medida);
    va_end(medida);
    if (n < 0) n = 0;
    if (static_cast<std::size_t>(n) < sizeof corto) {
      out.assign(corto, static_cast<std::size_t>(n));
    } else {
      out.resize(static_cast<std::size_t>(n));
      std::vsnprintf(out.data(), out.size() + 1, plantilla, copia);
    }
  }
  va_end(copia);
  return out;
}

}  // namespace tovarn
