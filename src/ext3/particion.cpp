// Opening an EXT3 partition and moving single records by number.
#include "ext3/particion.h"

#include <cstring>

namespace tovarn {

namespace {

long long inicio_ext3(DiscoAbierto& disco, Lado lado) {
  Particion p = disco.particion(lado);
  if (p.sistema != SistemaArchivos::kExt3) throw DiscoDanado("la particion no es EXT3");
  return p.inicio;
}

}  // namespace

ParticionExt3::ParticionExt3(DiscoAbierto& disco, Lado lado)
    : ParticionExt3(disco.imagen(), inicio_ext3(disco, lado)) {}

ParticionExt3::ParticionExt3(Imagen& imagen, long long inicio)
    : imagen_(imagen),
      layout_(abrir_ext3(imagen_, inicio, &superbloque_)),
      inodos_(layout_.inodo(1), Inodo::kTamano, layout_.n),
      bloques_(layout_.bloque(1), Bloque::kTamano, layout_.n) {}

namespace {

// The record whose bytes the span holds (a whole record, as the kept copies give it): the
// copy has the record's fixed size, so that the zeroing of a new record is left out.
template <class R>
R copia(std::span<const unsigned char> bytes) {
  R r;
  std::memcpy(r.bytes.data(), bytes.data(), R::kTamano);
  return r;
}

}  // namespace

Inodo ParticionExt3::inodo(long long k) {
  return copia<Inodo>(bytes_de_inodo(k));
}

std::span<const unsigned char> ParticionExt3::bytes_de_inodo(long long k) {
  layout_.comprobar_inodo(k);
  return inodos_.leer(imagen_, k);
}

Bloque ParticionExt3::bloque(long long k) {
  return copia<Bloque>(bytes_de_bloque(k));
}

std::span<const unsigned char> ParticionExt3::bytes_de_bloque(long long k) {
  layout_.comprobar_bloque(k);
  return bloques_.leer(imagen_, k);
}

void ParticionExt3::escribir_inodo(long long k, const Inodo& inodo) {
  layout_.comprobar_inodo(k);
  imagen_.escribir_registro(layout_.inodo(k), inodo);
  inodos_.escrito(k, inodo.bytes);
}

void ParticionExt3::olvidar() {
  inodos_.olvidar();
  bloques_.olvidar();
}

}  // namespace tovarn
