// Holding a change's records and writing them in runs.
#include "ext3/cambio.h"

#include <algorithm>
#include <span>
#include <vector>

#include "ext3/piezas.h"
#include "shell/ayudas.h"

namespace tovarn {

namespace {

constexpr std::size_t kTramoMaximo = 1 << 20;

// Writes the records of `registros` (number -> record), consecutive numbers in one write.
template <class R, class Posicion>
void escribir_en_tramos(Imagen& img, const std::map<long long, R>& registros, Posicion posicion) {
  std::vector<unsigned char> tramo;
  long long primero = 0;
  long long anterior = 0;
  auto volcar = [&] {
    if (!tramo.empty()) img.escribir(posicion(primero), tramo);
    tramo.clear();
  };
  for (const auto& [k, r] : registros) {
    if (tramo.empty() || k != anterior + 1 || tramo.size() >= kTramoMaximo) {
      volcar();
      primero = k;
    }
    tramo.insert(tramo.end(), r.bytes.begin(), r.bytes.end());
    anterior = k;
  }
  volcar();
}

// Drops the records that hold exactly the bytes the partition last read for them (a
// folder rewritten after a change keeps every piece before it): the image ends the
// same without writing them again. A record not at hand is written.
template <class R, class Leer>
void descartar_iguales(std::map<long long, R>& registros, Leer leer) {
  for (auto it = registros.begin(); it != registros.end();) {
    std::span<const unsigned char> actual = leer(it->first);
    if (actual.size() == it->second.bytes.size() &&
        std::equal(actual.begin(), actual.end(), it->second.bytes.begin())) {
      it = registros.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

Cambio::Cambio(ParticionExt3& particion) : particion_(particion), mapa_(particion) {
  settime(particion.ctx());
  fecha_ = particion.ctx().g.fecha;
}

void Cambio::poner_inodo(long long k, const Inodo& inodo) {
  particion_.layout().comprobar_inodo(k);
  inodos_[k] = inodo;
}

void Cambio::poner_bloque(long long k, const Bloque& bloque) {
  particion_.layout().comprobar_bloque(k);
  bloques_[k] = bloque;
}

void Cambio::liberar(const std::vector<long long>& bloques,
                     const std::vector<long long>& continuaciones) {
  for (long long b : bloques) {
    mapa_.liberar_bloque(b);
    poner_bloque(b, bloque_libre());
  }
  for (long long k : continuaciones) {
    mapa_.liberar_inodo(k);
    poner_inodo(k, inodo_libre(k, fecha_));
  }
}

void Cambio::confirmar() {
  const Ext3Layout& l = particion_.layout();
  descartar_iguales(bloques_, [&](long long k) { return particion_.bloque_guardado(k); });
  descartar_iguales(inodos_, [&](long long k) { return particion_.inodo_guardado(k); });
  particion_.olvidar();  // the records below go to the image directly
  mapa_.escribir(particion_);
  escribir_en_tramos(particion_.imagen(), bloques_, [&](long long k) { return l.bloque(k); });
  escribir_en_tramos(particion_.imagen(), inodos_, [&](long long k) { return l.inodo(k); });
  bloques_.clear();
  inodos_.clear();
}

}  // namespace tovarn
