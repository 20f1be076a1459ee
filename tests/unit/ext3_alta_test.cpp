// A creation's steps on one open partition (the folder read once, the journal record
// written between the room check and the change) leave exactly the bytes, and print
// exactly what, the one-call steps do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ext3/alta.h"
#include "ext3/carpetas.h"
#include "ext3/escritura.h"
#include "ext3_prueba.h"
#include "journal/bitacora.h"

namespace tovarn::prueba {
namespace {

struct CasoAlta {
  const char* nombre;
  int previas;  // entries already in the top folder
  bool carpeta;
  int largo;  // of a file's content
};

class AltaEnPasosExt3 : public Ext3Prueba, public ::testing::WithParamInterface<CasoAlta> {
 protected:
  void preparar() {
    for (int i = 0; i < GetParam().previas; ++i) {
      EXT3_crear_archivo(ctx(), "e" + std::to_string(i), "x", 1, sel(), disco());
    }
  }
  void diario() {
    Bitacora_registro(ctx(), "Crear", GetParam().carpeta, "/", "nuevo", sel(), disco());
  }
  std::string contenido() { return std::string(static_cast<std::size_t>(GetParam().largo), 'c'); }
};

TEST_P(AltaEnPasosExt3, DejaLosMismosBytesQueLosPasosSueltos) {
  const CasoAlta& c = GetParam();
  preparar();
  EXPECT_EQ(EXT3repetido_carpeta_folder(ctx(), 1, "nuevo", disco()), 0);
  ASSERT_TRUE(EXT3hay_espacio_crear(ctx(), 1, "nuevo", c.carpeta, c.largo, sel(), disco()));
  diario();
  if (c.carpeta) {
    EXT3_crear_carpeta(ctx(), "nuevo", 1, sel(), disco());
  } else {
    EXT3_crear_archivo(ctx(), "nuevo", contenido(), 1, sel(), disco());
  }
  std::vector<unsigned char> sueltos = d().bytes();
  std::string salida = d().salida();

  reiniciar();
  preparar();
  {
    AltaExt3 alta(ctx(), 1, sel(), disco());
    EXPECT_EQ(alta.repetido("nuevo"), 0);
    ASSERT_TRUE(alta.hay_espacio("nuevo", c.carpeta, c.largo));
    diario();
    if (c.carpeta) {
      alta.crear_carpeta("nuevo");
    } else {
      alta.crear_archivo("nuevo", contenido());
    }
  }
  EXPECT_TRUE(d().bytes() == sueltos);
  EXPECT_EQ(d().salida(), salida);
}

// The top folder's new line stays in its block, takes a second block, or takes a
// continuation inode; a file's content fills several inodes.
INSTANTIATE_TEST_SUITE_P(Casos, AltaEnPasosExt3,
                         ::testing::Values(CasoAlta{"CarpetaEnRaizVacia", 0, true, 0},
                                           CasoAlta{"CarpetaQueAnadeUnBloque", 9, true, 0},
                                           CasoAlta{"CarpetaQueAnadeUnaContinuacion", 45, true, 0},
                                           CasoAlta{"ArchivoVacio", 3, false, 0},
                                           CasoAlta{"ArchivoDeVariosInodos", 45, false, 700}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tovarn::prueba
