// In-memory images whose power can be cut at a chosen write, and mirrored changes run
// on them without a dialogue, for the recovery's power-cut tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imagen/imagen_memoria.h"

namespace tovarn::prueba {

// An in-memory environment whose images are written as a mapped real file is: every
// write reaches the image at once, in the order made (a hold keeps no pages). The
// power can be cut at write k (counted from 1 since `armar`): after write k (kDespues)
// or during it, its first half stored (kDurante); every later write stores nothing.
class EntornoCorte : public EntornoMemoria {
 public:
  enum class Modo { kDespues, kDurante };
  void armar(long long k, Modo modo) {
    corte_ = k;
    modo_ = modo;
    hechas_ = 0;
  }
  void desarmar() { corte_ = 0; }
  // Writes made (or tried) since the last `armar`.
  long long hechas() const { return hechas_; }

  // For the wrapped images.
  bool dejar(std::size_t n, std::size_t& guardar);

 protected:
  std::unique_ptr<ArchivoImagen> abrir_nueva(const std::string& ruta, Apertura& estado) override;

 private:
  long long corte_ = 0;
  Modo modo_ = Modo::kDespues;
  long long hechas_ = 0;
};

// A change on the paired test tree, by kind.
enum class TipoCambio {
  kCrearCarpeta,
  kCrearArchivo,
  kEliminarArchivo,
  kEliminarCarpeta,
  kRenombrar,
  kEditar,
};

struct CambioPrueba {
  TipoCambio tipo;
  std::vector<std::string> carpeta;  // the folder it is made in, names from the root
  std::string nombre;
  std::string segundo;  // a rename's new name; a created or edited file's content
};

// Runs the change as the program does after its dialogue (the plan, then the
// application) on disk `nombre` of `entorno`, dated `fecha`; a stop met on the way (a
// failed write) ends it, as it would end the run. Returns false when the plan refused
// it.
bool aplicar_cambio(EntornoImagenes& entorno, const std::string& nombre, bool ext3_activa,
                    const CambioPrueba& cambio, const std::string& fecha);

}  // namespace tovarn::prueba
