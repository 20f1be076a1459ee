// The content walk shared by reading, displaying, releasing and measuring.
#include "ext3/cadena.h"

#include <algorithm>

namespace tovarn {

namespace {

// Room taken up front for a content: what its first inode says it holds, within reason
// (a damaged length must not make a huge string).
constexpr long long kReservaMaxima = 1 << 16;

void reservar(std::string& texto, const Inodo& inodo) {
  long long largo = inodo.numero(Inodo::i_tam_archivo);
  if (largo > 0) texto.reserve(static_cast<std::size_t>(std::min(largo, kReservaMaxima)));
}

}  // namespace

bool VistasCadena::nueva(long long k) {
  if (muchas_.empty()) {
    if (std::find(pocas_.begin(), pocas_.end(), k) != pocas_.end()) return false;
    if (pocas_.size() < kPocas) {
      pocas_.push_back(k);
      return true;
    }
    muchas_.insert(pocas_.begin(), pocas_.end());
  }
  return muchas_.insert(k).second;
}

CadenaExt3 recorrer_cadena(ParticionExt3& particion, const Inodo& inodo, Lectura lectura) {
  CadenaExt3 c;
  if (lectura != Lectura::kNumeros) reservar(c.texto, inodo);
  recorrer_numeros(
      particion, inodo,
      [&](long long b) {
        c.bloques.push_back(b);
        if (lectura == Lectura::kNumeros) return;
        c.texto += vista_pieza(particion.bytes_de_bloque(b));
      },
      [&](long long k, const Inodo&) { c.continuaciones.push_back(k); });
  return c;
}

std::string mostrar_cadena(ParticionExt3& particion, const Inodo& inodo, const VisorCadena& visor) {
  std::string texto;
  reservar(texto, inodo);
  recorrer_numeros(
      particion, inodo,
      [&](long long b) {
        Bloque bloque = particion.bloque(b);
        visor.bloque(b, bloque);
        texto += vista_pieza(bloque.bytes);
      },
      [&](long long, const Inodo& ino) { visor.inodo(ino); });
  return texto;
}

std::string texto_de(ParticionExt3& particion, const Inodo& inodo) {
  std::string texto;
  reservar(texto, inodo);
  recorrer_numeros(
      particion, inodo, [&](long long b) { texto += vista_pieza(particion.bytes_de_bloque(b)); },
      [](long long, const Inodo&) {});
  return texto;
}

}  // namespace tovarn
