// Pieces of scripted sessions through the real program, and what they leave on disk.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/arbol_particiones.h"
#include "support/ejecucion.h"
#include "support/ext3_coherencia.h"
#include "support/fat_coherencia.h"

namespace tovarn::prueba::sesion {

inline constexpr const char* kFecha = "05/03/13 14:07";

// Creates disk dk of 4 MB and opens its disk menu.
inline const std::string kAbrirDisco = "1\ndk\n4\n2\n1\n";
// Disk menu option 2 with the order chosen (1 EXT3 - FAT, 2 FAT - EXT3) and the answer
// to the FAT protection question.
inline std::string particionar(int orden, const std::string& proteccion = "2\n") {
  return "2\n" + std::to_string(orden) + "\n" + proteccion;
}
inline const std::string kProteger = "1\nana\nclave\n";
// Leaves the disk menu, the list and the program.
inline const std::string kSalir = "9\n2\n3\n";

// The journal records of the sessions' kCambios, the same on either file system.
inline const std::vector<Registro> kRegistros{
    {"Crear carpeta", 1, "dk://", "Carpeta creada: docs"},
    {"Crear archivo", 0, "dk://docs/", "Archivo creado: nota Contenido: hola mundo"},
    {"Crear archivo", 0, "dk://", "Archivo creado: r Contenido: equis"},
    {"Renombrar archivo", 0, "dk://r", "nuevo nombre: s"},
    {"Editar archivo", 0, "dk://s", "nuevo texto: nuevo texto"},
    {"Crear carpeta", 1, "dk://", "Carpeta creada: tmp"},
    {"Eliminar carpeta", 1, "dk://", "Carpeta eliminada: tmp/"},
    {"Eliminar archivo", 0, "dk://docs/", "Archivo eliminado: nota"},
};

// Both partitions keep their invariants and hold the same tree.
inline void comprobar_espejo(const Bytes& img) {
  Ubicacion u = ubicacion(img);
  EXPECT_TRUE(ext3_coherente(img, u.inicio_ext3()));
  EXPECT_TRUE(FatCoherente(img, u.inicio_fat()));
  EXPECT_EQ(arbol_ext3(img), arbol_fat(img));
}

// The active journal holds `esperado`, the mirror's the same behind "COPIA:", all dated.
inline void comprobar_bitacoras(const Bytes& img, std::vector<Registro> esperado) {
  bool ext3 = ubicacion(img).ext3_activa;
  std::vector<Log> activa = ext3 ? bitacora_ext3(img) : bitacora_fat(img);
  std::vector<Log> espejo = ext3 ? bitacora_fat(img) : bitacora_ext3(img);
  EXPECT_EQ(registros(activa), esperado);
  for (Registro& r : esperado) r.tipo = "COPIA:" + r.tipo;
  EXPECT_EQ(registros(espejo), esperado);
  for (const auto* lado : {&activa, &espejo}) {
    for (const Log& log : *lado) {
      EXPECT_EQ(log.texto(Log::estado), "1");
      EXPECT_EQ(log.texto(Log::fecha_transaccion), kFecha);
    }
  }
}

inline int veces(const std::string& texto, const std::string& parte) {
  int n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

}  // namespace tovarn::prueba::sesion
