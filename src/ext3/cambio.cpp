// Holding a change's records and writing them in runs.
#include "ext3/cambio.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "ext3/piezas.h"

namespace tovarn {

namespace {

constexpr std::size_t kTramoMaximo = 1 << 20;
// Records this close to each other go out in one write, the records between them
// written back as the image holds them: a write costs more than the bytes it carries.
constexpr long long kHuecoBloques = 8;  // 536 bytes
constexpr long long kHuecoInodos = 4;   // 532 bytes

struct Escritura {
  long long posicion;
  std::size_t largo;
  std::unique_ptr<unsigned char[]> bytes;  // every byte set before it is written
};

// The writes that carry the records of `registros` (number -> record), in order: each
// run of records less than `hueco` apart in one write, the records between read from the
// image first. Nothing is written here, so a read that fails leaves the image untouched.
template <class Registros, class Posicion>
std::vector<Escritura> escrituras_de(Imagen& img, const Registros& registros, Posicion posicion,
                                     long long hueco) {
  constexpr std::size_t kTamano = Registros::mapped_type::kTamano;
  std::vector<Escritura> escrituras;
  for (auto it = registros.begin(); it != registros.end();) {
    // The run: from this record up to the last one less than `hueco` records after the one
    // before it, sized once.
    const long long primero = it->first;
    long long ultimo = primero;
    auto fin = std::next(it);
    while (fin != registros.end() && fin->first - ultimo - 1 <= hueco &&
           static_cast<std::size_t>(ultimo - primero + 1) * kTamano < kTramoMaximo) {
      ultimo = fin->first;
      ++fin;
    }
    const std::size_t largo = static_cast<std::size_t>(ultimo - primero + 1) * kTamano;
    Escritura e{posicion(primero), largo, std::make_unique_for_overwrite<unsigned char[]>(largo)};
    long long anterior = primero - 1;
    for (; it != fin; ++it) {
      const auto& [k, r] = *it;
      std::size_t en = static_cast<std::size_t>(k - primero) * kTamano;
      if (k > anterior + 1) {
        std::size_t desde = static_cast<std::size_t>(anterior + 1 - primero) * kTamano;
        img.leer(posicion(anterior + 1),
                 std::span<unsigned char>(e.bytes.get() + desde, en - desde));
      }
      std::copy(r.bytes.begin(), r.bytes.end(), e.bytes.get() + en);
      anterior = k;
    }
    escrituras.push_back(std::move(e));
  }
  return escrituras;
}

// Drops the records that hold exactly the bytes the partition last read for them (a
// folder rewritten after a change keeps every piece before it): the image ends the
// same without writing them again. A record not at hand is written.
template <class Registros, class Leer>
void descartar_iguales(Registros& registros, Leer leer) {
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

Cambio::Cambio(ParticionExt3& particion, std::string_view fecha)
    : particion_(particion), mapa_(particion), fecha_(fecha) {}

void Cambio::poner_inodo(long long k, const Inodo& inodo) {
  particion_.layout().comprobar_inodo(k);
  inodos_.insert_or_assign(k, inodo);
}

void Cambio::poner_bloque(long long k, const Bloque& bloque) {
  particion_.layout().comprobar_bloque(k);
  bloques_.insert_or_assign(k, bloque);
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
  Imagen& img = particion_.imagen();
  std::vector<Escritura> escrituras = escrituras_de(
      img, bloques_, [&](long long k) { return l.bloque(k); }, kHuecoBloques);
  std::vector<Escritura> de_inodos = escrituras_de(
      img, inodos_, [&](long long k) { return l.inodo(k); }, kHuecoInodos);
  escrituras.insert(escrituras.end(), std::make_move_iterator(de_inodos.begin()),
                    std::make_move_iterator(de_inodos.end()));
  mapa_.escribir(particion_);
  for (const Escritura& e : escrituras) {
    img.escribir(e.posicion, std::span<const unsigned char>(e.bytes.get(), e.largo));
  }
  bloques_.clear();
  inodos_.clear();
}

}  // namespace tovarn
