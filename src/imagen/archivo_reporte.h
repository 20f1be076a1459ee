// A report file being written: a new temporary file beside the report's path that takes
// the path's place only once every byte of it has been written.
#pragma once

#include <cstddef>

namespace tovarn {

// Written from the start, in order. Nothing is seen at the report's path until
// `publicar` has succeeded; until then an earlier report there stays as it was. Destroying
// the object before that (a failure, a damage found while the report was produced)
// removes the temporary file.
class ArchivoReporte {
 public:
  virtual ~ArchivoReporte() = default;
  // Appends the n bytes. False when they could not all be written (a full file system);
  // the file is then useless: every later call fails.
  virtual bool escribir(const char* datos, std::size_t n) = 0;
  // Finishes the temporary file (its close checked) and puts it in place of the report's
  // path, replacing what lay there. False, leaving the path as it was, when the file could
  // not be finished, when the path is a symbolic link (never written through: it could
  // name any file of the machine) or when it cannot be replaced (a folder lies there).
  virtual bool publicar() = 0;
};

}  // namespace tovarn
