// The fixture of the EXT3 tests: a freshly partitioned 4 MB disk in memory with the
// EXT3 partition active, a fixed clock, readers for its records, and the coherence
// check of the free map after every test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "registros/ext3.h"
#include "registros/ext3_layout.h"
#include "support/bitacora_prueba.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"
#include "support/ext3_acciones.h"
#include "support/ext3_coherencia.h"

namespace tovarn::prueba {

// Dates read 05/03/13 14:07.
struct RelojFijo {
  RelojFijo() { ::setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1); }
};

inline constexpr const char* kFecha = "05/03/13 14:07";

class Ext3Prueba : public ::testing::Test {
 protected:
  explicit Ext3Prueba(Orden orden = Orden::kExt3Fat, int megas = 4)
      : orden_(orden), megas_(megas), disco_prueba_(std::make_unique<DiscoPrueba>(orden, megas)) {}

  // Starts again on a freshly partitioned disk.
  void reiniciar() { disco_prueba_ = std::make_unique<DiscoPrueba>(orden_, megas_); }

  void TearDown() override {
    if (coherencia_) {
      EXPECT_TRUE(ext3_coherente(d().bytes(), inicio(), sueltos_));
    }
  }

  DiscoPrueba& d() { return *disco_prueba_; }
  Contexto& ctx() { return d().ctx(); }
  const Disco& disco() { return d().disco(); }
  // The selector of the EXT3 partition, its side and its start.
  virtual int sel() const { return 1; }
  Lado lado() const { return lado_de(sel()); }
  // The disk opened as a user action opens it: its writes are out once it is gone.
  DiscoAbierto abrir() { return abrir_disco_prueba(ctx(), disco()); }
  // The disk's image opened outside any hold: every write through it reaches the bytes
  // at once, one write of the image per write made.
  Imagen imagen() { return Imagen(d().entorno().abrir(ctx().g.directorio)); }
  long long inicio() { return sel() != 0 ? d().inicio_activa() : d().inicio_raid(); }
  Ext3Layout layout() {
    return Ext3Layout::para(inicio(), sb().numero(Superbloque::cantidad_inodos));
  }

  Superbloque sb() { return registro_en<Superbloque>(d().bytes(), inicio()); }
  Inodo inodo(long long k) { return registro_en<Inodo>(d().bytes(), layout().inodo(k)); }
  Bloque bloque(long long k) { return registro_en<Bloque>(d().bytes(), layout().bloque(k)); }
  // Sets inode k's bytes in the image directly.
  void poner_inodo(long long k, const Inodo& i) {
    std::copy(i.bytes.begin(), i.bytes.end(),
              d().bytes().begin() + static_cast<std::ptrdiff_t>(layout().inodo(k)));
  }
  int bit_inodo(long long k) {
    return d().bytes()[static_cast<std::size_t>(layout().bitmap_inodos() + k - 1)];
  }
  int bit_bloque(long long k) {
    return d().bytes()[static_cast<std::size_t>(layout().bitmap_bloques() + k - 1)];
  }

  RelojFijo reloj_;
  Orden orden_;
  int megas_;
  std::unique_ptr<DiscoPrueba> disco_prueba_;
  bool coherencia_ = true;
  std::vector<long long> sueltos_;  // contents stored outside any folder
};

}  // namespace tovarn::prueba
