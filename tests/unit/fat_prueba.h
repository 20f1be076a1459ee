// A freshly partitioned 4 MB disk with a FAT partition, for the FAT tests (the active
// partition by default, selector 1; or the mirror of an EXT3 one, selector 0):
// records read straight from the image, damage written straight into it, and the
// partition's invariants checked after every test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "registros/fat.h"
#include "registros/fat_layout.h"
#include "support/bitacora_prueba.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"
#include "support/fat_coherencia.h"
#include "support/fat_pasos_prueba.h"

namespace tovarn::prueba {

class DiscoFat {
 public:
  explicit DiscoFat(const std::string& proteccion = "2\n", Orden orden = Orden::kFatExt3)
      : disco_(orden, 4, proteccion),
        sel(orden == Orden::kFatExt3 ? 1 : 0),
        l(FatLayout::para(sel == 1 ? disco_.inicio_activa() : disco_.inicio_raid(), 1425)) {}

  Contexto& ctx() { return disco_.ctx(); }
  const Disco& disco() const { return disco_.disco(); }
  std::vector<unsigned char>& bytes() { return disco_.bytes(); }
  void entrada(const std::string& texto) { disco_.entrada(texto); }
  std::string salida() { return disco_.salida(); }
  EntornoMemoria& entorno() { return disco_.entorno(); }

  Boot boot() { return registro_en<Boot>(bytes(), l.inicio); }
  Tabla tabla(long long k) { return registro_en<Tabla>(bytes(), l.tabla(k)); }
  Datos datos(long long k) { return registro_en<Datos>(bytes(), l.datos(k)); }

  template <class R>
  void poner(long long offset, const R& r) {
    std::copy(r.bytes.begin(), r.bytes.end(), bytes().begin() + offset);
  }
  void poner_boot(const Boot& b) { poner(l.inicio, b); }
  void poner_tabla(long long k, const Tabla& t) { poner(l.tabla(k), t); }
  void poner_datos(long long k, const Datos& d) { poner(l.datos(k), d); }

  // Entries made through the operations, on the active partition.
  void carpeta(const std::string& nombre, long long nivel = 1, const std::string& padre = "") {
    fat_crear_carpeta(ctx(), disco(), lado_de(sel), nombre, nivel, padre);
  }
  void archivo(const std::string& nombre, const std::string& texto, long long nivel = 1,
               const std::string& padre = "") {
    fat_crear_archivo(ctx(), disco(), lado_de(sel), nombre, texto, nivel, padre);
  }

  // A content of `n` characters that shows where each piece came from.
  static std::string contenido(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i / 51) % 26));
    return s;
  }

 private:
  // Dates read 05/03/13 14:07, from the formatting of the disk on.
  static int fijar_fecha() { return setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1); }
  int fecha_fija_ = fijar_fecha();
  DiscoPrueba disco_;

 public:
  int sel;      // the selector that names the FAT partition
  FatLayout l;  // the FAT partition
};

class FatPrueba : public ::testing::Test, public DiscoFat {
 protected:
  explicit FatPrueba(const std::string& proteccion = "2\n", Orden orden = Orden::kFatExt3)
      : DiscoFat(proteccion, orden) {}

  void TearDown() override {
    if (coherente) {
      EXPECT_TRUE(FatCoherente(bytes(), l.inicio));
    }
  }

  // Cleared by tests that damage the image on purpose.
  bool coherente = true;
};

}  // namespace tovarn::prueba
