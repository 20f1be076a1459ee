// The moment of a date stamp and its two written forms.
#include "registros/fechas.h"

#include <unistd.h>
#include <cstring>
#include <limits>

namespace tovarn {

namespace {

constexpr char kEpoca[] = "SOURCE_DATE_EPOCH=";
constexpr std::size_t kLargoEpoca = sizeof kEpoca - 1;

// The value of SOURCE_DATE_EPOCH in the environment, or null. Every stamp asks (6,600
// times in the long EXT3 session of bench/cargas.sh) and getenv walks the whole list each
// time: that session took 158.7 M instructions so, 156.7 M with this (callgrind). The
// entry's place is kept instead, and the list walked again only when it may have changed:
// another list, another entry in that place, or, while the variable is absent, another
// number of entries or another last one (setting or dropping a variable always changes
// one of these).
const char* valor_de_epoca() {
  static char** lista = nullptr;
  static std::size_t lugar = 0;  // the entry's index, or the number of entries
  static const char* entrada = nullptr;
  static const char* ultima = nullptr;  // the last entry, while the variable is absent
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
  ultima = nullptr;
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

// SOURCE_DATE_EPOCH when it holds a whole number of seconds (digits only) that a
// time_t holds; whether the calendar can show it is asked when it is converted.
bool segundos_fijos(std::time_t& segundos) {
  const char* epoch = valor_de_epoca();
  if (epoch == nullptr || *epoch == '\0') return false;
  long long s = 0;
  for (const char* p = epoch; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (s > (std::numeric_limits<long long>::max() - (*p - '0')) / 10) return false;
    s = s * 10 + (*p - '0');
  }
  if (s > std::numeric_limits<std::time_t>::max()) return false;
  segundos = static_cast<std::time_t>(s);
  return true;
}

std::string con_strftime(const std::tm& t, const char* plantilla) {
  char buf[64];
  return std::string(buf, std::strftime(buf, sizeof buf, plantilla, &t));
}

// Which second a stamp shows, and whether it is a fixed one (read as UTC).
struct Segundo {
  bool fijo = false;
  std::time_t segundos = 0;
  bool operator==(const Segundo&) const = default;
};

Segundo segundo_actual() {
  Segundo s;
  s.fijo = segundos_fijos(s.segundos);
  if (!s.fijo) s.segundos = std::time(nullptr);
  return s;
}

// The calendar form of a second; a fixed second the calendar cannot show is ignored and
// the clock's moment taken instead (`ignorado` then says so).
std::tm calendario(const Segundo& s, bool* ignorado = nullptr) {
  std::tm t{};
  if (s.fijo && gmtime_r(&s.segundos, &t) != nullptr) return t;
  if (ignorado != nullptr) *ignorado = s.fijo;
  std::time_t ahora = s.fijo ? std::time(nullptr) : s.segundos;
  return localtime_r(&ahora, &t) != nullptr ? t : std::tm{};
}

}  // namespace

std::tm momento_actual() {
  return calendario(segundo_actual());
}

std::string fecha_actual() {
  // Every change takes several stamps (about 4,800 in the long EXT3 session of
  // bench/carga.py): converting and formatting each anew cost 10 M of its 150 M
  // instructions. The text of the last second formatted is kept instead.
  static Segundo ultimo{false, -1};
  static std::string texto;
  const Segundo ahora = segundo_actual();
  if (!(ahora == ultimo)) {
    bool ignorado = false;
    texto = formato_fecha(calendario(ahora, &ignorado));
    // A fixed second that was ignored names no moment: the clock's is formatted anew.
    ultimo = ignorado ? Segundo{false, -1} : ahora;
  }
  return texto;
}

std::string formato_fecha(const std::tm& t) {
  return con_strftime(t, "%d/%m/%y %H:%M");
}

std::string formato_fecha_reporte(const std::tm& t) {
  return con_strftime(t, "%d_%m_%y-%H_%M");
}

}  // namespace tovarn
