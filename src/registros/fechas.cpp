// The moment of a date stamp and its two written forms.
#include "registros/fechas.h"

#include <cstdlib>
#include <limits>

namespace tovarn {

namespace {

// SOURCE_DATE_EPOCH when it holds a whole number of seconds (digits only) that the
// calendar can show; anything else is ignored.
bool segundos_fijos(std::time_t& segundos) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return false;
  long long s = 0;
  for (const char* p = epoch; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    if (s > (std::numeric_limits<long long>::max() - (*p - '0')) / 10) return false;
    s = s * 10 + (*p - '0');
  }
  if (s > std::numeric_limits<std::time_t>::max()) return false;
  std::tm t{};
  segundos = static_cast<std::time_t>(s);
  return gmtime_r(&segundos, &t) != nullptr;
}

std::string con_strftime(const std::tm& t, const char* plantilla) {
  char buf[64];
  return std::string(buf, std::strftime(buf, sizeof buf, plantilla, &t));
}

}  // namespace

std::tm momento_actual() {
  std::tm t{};
  std::time_t s = 0;
  if (segundos_fijos(s)) return gmtime_r(&s, &t) != nullptr ? t : std::tm{};
  s = std::time(nullptr);
  return localtime_r(&s, &t) != nullptr ? t : std::tm{};
}

std::string formato_fecha(const std::tm& t) {
  return con_strftime(t, "%d/%m/%y %H:%M");
}

std::string formato_fecha_reporte(const std::tm& t) {
  return con_strftime(t, "%d_%m_%y-%H_%M");
}

}  // namespace tovarn
