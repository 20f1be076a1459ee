// The dates the program stores and names reports with, and the moment they come from.
#pragma once

#include <ctime>
#include <string>

namespace tovarn {

// The moment every date is taken from: SOURCE_DATE_EPOCH (whole seconds, read as UTC)
// when the environment holds a valid one, else the local time.
std::tm momento_actual();

// "%d/%m/%y %H:%M" (every date stored in an image) and "%d_%m_%y-%H_%M" (report file
// names) of a moment.
std::string formato_fecha(const std::tm& t);
std::string formato_fecha_reporte(const std::tm& t);

// formato_fecha of the current moment.
std::string fecha_actual();

}  // namespace tovarn
