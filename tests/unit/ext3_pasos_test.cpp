// The steps of one action in a folder on one open partition (the folder read once, the
// journal records written between the checks and the change) leave exactly the bytes,
// and print exactly what, the same steps leave and print each on a partition of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitacora/bitacora.h"
#include "espejo/comun.h"
#include "ext3/almacen.h"
#include "ext3/carpetas.h"
#include "ext3/contenido.h"
#include "ext3/entradas.h"
#include "ext3/escritura.h"
#include "ext3/pasos.h"
#include "ext3_prueba.h"
#include "menus/ayudas.h"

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
    registrar_por_selector(ctx(), sel(), disco(), "Crear", GetParam().carpeta, "/", "nuevo");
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
    PasosEnCarpeta alta(ctx(), 1, sel(), disco());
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

// A deletion or a rename in a top folder of `previas` entries plus a folder "d" holding
// a file and a file "f" of several inodes.
struct CasoCambio {
  const char* nombre;
  int previas;
  const char* accion;  // "dir" or "file" deletes that entry, "renombrar" renames "f"
};

class CambioEnPasosExt3 : public Ext3Prueba, public ::testing::WithParamInterface<CasoCambio> {
 protected:
  bool tiene_en_particion_propia(const char* n, bool carpeta) {
    return espejo::ext3_tiene(ctx(), 1, n, carpeta, sel(), disco());
  }
  void preparar() {
    for (int i = 0; i < GetParam().previas; ++i) {
      EXT3_crear_archivo(ctx(), "e" + std::to_string(i), "x", 1, sel(), disco());
    }
    EXT3_crear_carpeta(ctx(), "d", 1, sel(), disco());
    EXT3_crear_archivo(ctx(), "g", "dentro", *EXT3buscar_entrada(ctx(), 1, "d", sel(), disco()),
                       sel(), disco());
    EXT3_crear_archivo(ctx(), "f", std::string(600, 'f'), 1, sel(), disco());
  }
  std::string accion() const { return GetParam().accion; }
  const char* nombre() const { return accion() == "dir" ? "d" : "f"; }
};

TEST_P(CambioEnPasosExt3, DejaLosMismosBytesQueLosPasosEnParticionesPropias) {
  preparar();
  const bool renombrar = accion() == "renombrar";
  EXPECT_TRUE(tiene_en_particion_propia(renombrar ? "f" : nombre(), accion() == "dir"));
  if (renombrar) {
    ASSERT_TRUE(EXT3hay_espacio_renombrar(ctx(), 1, "f", "renombrado", sel(), disco()));
  }
  std::string contenido =
      EXT3loaddata(ctx(), "", sel(), disco(), EXT3obtener_inodo(ctx(), 1, sel(), disco()));
  std::string nuevo = renombrar
                          ? EXT3renombrar(ctx(), contenido, "f", "renombrado", sel(), "/f", disco())
                          : EXT3eliminar(ctx(), accion(), contenido, nombre(), sel(), "/", disco());
  EXT3actualiza(ctx(), nuevo, "dir", 1, sel(), disco());
  std::vector<unsigned char> sueltos = d().bytes();
  std::string salida = d().salida();

  reiniciar();
  preparar();
  {
    PasosEnCarpeta pasos(ctx(), 1, sel(), disco());
    EXPECT_TRUE(pasos.tiene(renombrar ? "f" : nombre(), accion() == "dir"));
    if (renombrar) {
      ASSERT_TRUE(pasos.hay_espacio_renombrar("f", "renombrado"));
      pasos.renombrar("f", "renombrado", "/f");
    } else {
      pasos.eliminar(accion(), nombre(), "/");
    }
  }
  EXPECT_TRUE(d().bytes() == sueltos);
  EXPECT_EQ(d().salida(), salida);
}

INSTANTIATE_TEST_SUITE_P(Casos, CambioEnPasosExt3,
                         ::testing::Values(CasoCambio{"ArchivoEnCarpetaCorta", 0, "file"},
                                           CasoCambio{"CarpetaConContenido", 0, "dir"},
                                           CasoCambio{"ArchivoEnCarpetaLarga", 45, "file"},
                                           CasoCambio{"CarpetaEnCarpetaLarga", 45, "dir"},
                                           CasoCambio{"RenombreEnCarpetaCorta", 0, "renombrar"},
                                           CasoCambio{"RenombreEnCarpetaLarga", 45, "renombrar"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tovarn::prueba
