// The fixture of the EXT3 tests: a freshly partitioned 4 MB disk in memory with the
// EXT3 partition active, a fixed clock, readers for its records, and the coherence
// check of the free map after every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ext3/layout.h"
#include "ext3/registros.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"
#include "support/ext3_coherencia.h"

namespace tovarn::prueba {

// Dates read 05/03/13 14:07.
struct RelojFijo {
  RelojFijo() { ::setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1); }
};

inline constexpr const char* kFecha = "05/03/13 14:07";

class Ext3Prueba : public ::testing::Test {
 protected:
  explicit Ext3Prueba(Orden orden = Orden::kExt3Fat, int megas = 4) : disco_prueba_(orden, megas) {}

  void TearDown() override {
    if (coherencia_) {
      EXPECT_TRUE(ext3_coherente(d().bytes(), inicio()));
    }
  }

  DiscoPrueba& d() { return disco_prueba_; }
  Contexto& ctx() { return disco_prueba_.ctx(); }
  const Disco& disco() { return disco_prueba_.disco(); }
  // The selector of the EXT3 partition and its start.
  virtual int sel() const { return 1; }
  long long inicio() {
    return sel() != 0 ? disco_prueba_.inicio_activa() : disco_prueba_.inicio_raid();
  }
  Ext3Layout layout() {
    return Ext3Layout::para(inicio(), sb().numero(Superbloque::cantidad_inodos));
  }

  Superbloque sb() { return registro_en<Superbloque>(d().bytes(), inicio()); }
  Inodo inodo(long long k) { return registro_en<Inodo>(d().bytes(), layout().inodo(k)); }
  Bloque bloque(long long k) { return registro_en<Bloque>(d().bytes(), layout().bloque(k)); }
  int bit_inodo(long long k) {
    return d().bytes()[static_cast<std::size_t>(layout().bitmap_inodos() + k - 1)];
  }
  int bit_bloque(long long k) {
    return d().bytes()[static_cast<std::size_t>(layout().bitmap_bloques() + k - 1)];
  }

  RelojFijo reloj_;
  DiscoPrueba disco_prueba_;
  bool coherencia_ = true;
};

}  // namespace tovarn::prueba
