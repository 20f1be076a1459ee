// Reading both partitions of an image's bytes straight from the on-disk format, for
// tests: the folder trees with their files' contents, the journals and first records.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "registros/ext3.h"
#include "registros/fat.h"
#include "registros/log.h"

namespace tovarn::prueba {

using Bytes = std::vector<unsigned char>;

struct Ubicacion {
  long long inicio_activa = 0;
  long long inicio_raid = 0;
  bool ext3_activa = true;
  long long inicio_ext3() const { return ext3_activa ? inicio_activa : inicio_raid; }
  long long inicio_fat() const { return ext3_activa ? inicio_raid : inicio_activa; }
};
Ubicacion ubicacion(const Bytes& img);

// A tree: every path below the root ("a/", "a/x") mapped to "<dir>" for a folder or
// to the file's content.
using Arbol = std::map<std::string, std::string>;
inline constexpr const char* kCarpeta = "<dir>";

Arbol arbol_ext3(const Bytes& img);
Arbol arbol_fat(const Bytes& img);
// A tree a line a path, for a failure's message: "  ruta = contenido", a long content cut.
std::string mostrar(const Arbol& a);

// The used journal records of each file system, in slot order.
std::vector<Log> bitacora_ext3(const Bytes& img);
std::vector<Log> bitacora_fat(const Bytes& img);

Superbloque superbloque(const Bytes& img);
Boot boot(const Bytes& img);
// EXT3 inode k and FAT table record k.
Inodo inodo_ext3(const Bytes& img, long long k);
Tabla tabla_fat(const Bytes& img, long long k);

// A journal record's fields, compared whole in tests (the date left out).
struct Registro {
  std::string tipo;
  long long es_carpeta;
  std::string path;
  std::string contenido;
  bool operator==(const Registro&) const = default;
};
std::vector<Registro> registros(const std::vector<Log>& logs);

}  // namespace tovarn::prueba
