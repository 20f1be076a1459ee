// A freshly partitioned 4 MB disk whose active partition is FAT, for the FAT tests:
// records read straight from the image, damage written straight into it, and the
// partition's invariants checked after every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fat/layout.h"
#include "fat/registros.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"
#include "support/fat_coherencia.h"

namespace tovarn::prueba {

class FatPrueba : public ::testing::Test {
 protected:
  explicit FatPrueba(const std::string& proteccion = "2\n")
      : disco_(Orden::kFatExt3, 4, proteccion), l(FatLayout::para(disco_.inicio_activa(), 1425)) {
    setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1);  // dates read 05/03/13 14:07
  }

  void TearDown() override {
    if (coherente) {
      EXPECT_TRUE(FatCoherente(bytes(), l.inicio));
    }
  }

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

  // A content of `n` characters that shows where each piece came from.
  static std::string contenido(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i / 51) % 26));
    return s;
  }

  // Set by tests that damage the image on purpose.
  bool coherente = true;

 private:
  DiscoPrueba disco_;

 protected:
  FatLayout l;  // the active partition
};

}  // namespace tovarn::prueba
