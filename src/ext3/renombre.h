// The lines of a folder content after renaming a file: shared by the rename itself and
// by the room check that comes before it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ext3/particion.h"

namespace tovarn {

// Every line named `viejo` (never "." or "..") whose inode is a file is written as
// `nuevo`, a blank and the same number; every other line is written again unchanged.
// `archivos` receives, for each line named `viejo` in order, whether it was a file.
std::string renombrar_lineas(ParticionExt3& particion, std::string_view contenido,
                             std::string_view viejo, std::string_view nuevo,
                             std::vector<bool>& archivos);

}  // namespace tovarn
