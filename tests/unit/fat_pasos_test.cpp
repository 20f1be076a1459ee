// The FAT steps of one action on one opened partition leave the image exactly as the
// same steps made each through its own opening do, journal records in between included.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bitacora/bitacora.h"
#include "fat/almacen.h"
#include "fat/entradas.h"
#include "fat/pasos.h"
#include "menus/ayudas.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

// One action, done either through one PasosFat or through the one-call functions.
struct Accion {
  const char* nombre;
  // With compartido set the steps go through one PasosFat, otherwise each goes through its own
  // function. ASSERT inside it leaves just this function, so the caller still compares the two
  // disks.
  std::function<void(DiscoFat&, bool compartido)> hacer;
};

// Entries 1 to 4 are docs, a, sub and b. The folders take no blocks, so a holds blocks 1 to 3 and
// b holds 4. Removing sub frees entry 3, and the next entry made goes there instead of at the end.
void preparar(DiscoFat& d) {
  d.carpeta("docs");
  d.archivo("a", DiscoFat::contenido(120));
  d.carpeta("sub", 2, "docs");
  d.archivo("b", DiscoFat::contenido(30), 2, "docs");
  FAT_eliminar_carpeta(d.ctx(), "sub", 2, "docs", 1, "/docs/", d.disco());  // leaves a gap
}

// Writes a journal record through its own opening while a PasosFat may be open. The boot keeps the
// journal's counters beside those of entries and blocks, so a step that wrote back a boot read
// before this call would undo the journal's update, and the images would differ.
void journal(DiscoFat& d) {
  registrar_por_selector(d.ctx(), 1, d.disco(), "Editar archivo", 0, "/", "nuevo texto");
}

const Accion kAcciones[] = {
    {"crear una carpeta tras la comprobacion del nombre",
     [](DiscoFat& d, bool compartido) {
       bool en_nivel = false;
       if (compartido) {
         PasosFat fat(d.ctx(), 1, d.disco());
         ASSERT_EQ(fat.repetido(1, "", "nueva", en_nivel), 0);
         // A folder passes -1, as it has no content; a file passes its length.
         ASSERT_TRUE(fat.hay_espacio_crear(-1));
         journal(d);
         fat.crear_carpeta("nueva", 1, "");
       } else {
         ASSERT_EQ(FATrepetido_carpeta_folder(d.ctx(), 1, "", "nueva", d.disco(), en_nivel), 0);
         ASSERT_TRUE(FAThay_espacio_crear(d.ctx(), -1, 1, d.disco()));
         journal(d);
         FAT_crear_carpeta(d.ctx(), "nueva", 1, "", 1, d.disco());
       }
     }},
    {"crear un archivo de varios bloques",
     [](DiscoFat& d, bool compartido) {
       // Four blocks: 51 * 3 = 153 characters, and 7 in the last.
       const std::string texto = DiscoFat::contenido(160);
       if (compartido) {
         PasosFat fat(d.ctx(), 1, d.disco());
         ASSERT_TRUE(fat.hay_espacio_crear(160));
         fat.crear_archivo("c", texto, 2, "docs");
       } else {
         ASSERT_TRUE(FAThay_espacio_crear(d.ctx(), 160, 1, d.disco()));
         FAT_crear_archivo(d.ctx(), "c", texto, 2, "docs", 1, d.disco());
       }
     }},
    {"editar tras anotar en la bitacora",
     [](DiscoFat& d, bool compartido) {
       // Read before the branch, so both variants do the same lookup. The optional can be
       // dereferenced because preparar made a.
       const long long primero =
           FATbuscar_entrada(d.ctx(), 1, "", "a", 1, d.disco())->numero(Tabla::primer_bloque);
       // Grows a from three blocks to four. Its old chain is freed and refilled from block 1, and
       // since b holds 4 the new chain is 1, 2, 3, 5.
       const std::string texto = DiscoFat::contenido(200);
       if (compartido) {
         PasosFat fat(d.ctx(), 1, d.disco());
         ASSERT_TRUE(fat.archivo_existe(2, "a", primero));
         ASSERT_TRUE(fat.hay_espacio_editar(2, "a", primero, 200));
         journal(d);
         fat.editar(texto, 2, "a", primero);
       } else {
         ASSERT_TRUE(FAThay_espacio_editar(d.ctx(), 2, "a", primero, 200, 1, d.disco()));
         journal(d);
         FATeditar(d.ctx(), texto, 2, "a", 1, primero, d.disco());
       }
     }},
    {"eliminar una carpeta con contenido tras buscarla",
     [](DiscoFat& d, bool compartido) {
       if (compartido) {
         PasosFat fat(d.ctx(), 1, d.disco());
         ASSERT_TRUE(fat.buscar_entrada(1, "", "docs").has_value());
         // docs is at level 1, so the search at level 2 must miss it. These two lookups run in the
         // shared variant alone; they may not change the image.
         ASSERT_FALSE(fat.existe_carpeta_nivel("docs", 2));
         // Removes b along with the folder that holds it.
         fat.eliminar("docs", 1, "", true, "/");
       } else {
         ASSERT_TRUE(FATbuscar_entrada(d.ctx(), 1, "", "docs", 1, d.disco()).has_value());
         FAT_eliminar_carpeta(d.ctx(), "docs", 1, "", 1, "/", d.disco());
       }
     }},
    {"renombrar tras comprobar el nombre nuevo",
     [](DiscoFat& d, bool compartido) {
       bool en_nivel = false;
       if (compartido) {
         PasosFat fat(d.ctx(), 1, d.disco());
         ASSERT_EQ(fat.repetido(2, "docs", "b2", en_nivel), 0);
         ASSERT_TRUE(fat.buscar_entrada(2, "docs", "b").has_value());
         fat.renombrar("b", "b2", 2, "docs", "/docs/b");
       } else {
         ASSERT_EQ(FATrepetido_carpeta_folder(d.ctx(), 2, "docs", "b2", d.disco(), en_nivel), 0);
         FAT_renombrar_archivo(d.ctx(), "b", "b2", 2, "docs", 1, "/docs/b", d.disco());
       }
     }},
};

TEST(PasosFat, LosPasosSobreUnaParticionDejanLaImagenDeLosPasosSueltos) {
  for (const Accion& a : kAcciones) {
    // New disks for each action, so that one action's changes cannot hide or cause a difference in
    // the next.
    DiscoFat sueltos;
    DiscoFat compartidos;
    preparar(sueltos);
    preparar(compartidos);
    a.hacer(sueltos, false);
    a.hacer(compartidos, true);
    EXPECT_EQ(compartidos.salida(), sueltos.salida()) << a.nombre;
    // Compares the whole image: boot, entries, blocks, journal and the other partition. DiscoFat
    // fixes the date, so the dates in the records agree between the two runs.
    EXPECT_TRUE(compartidos.bytes() == sueltos.bytes()) << a.nombre;
  }
}

}  // namespace
}  // namespace tovarn::prueba
