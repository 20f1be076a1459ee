// The FAT store: reading a chain, and the records a content takes.
#include "fat/almacen.h"

#include "fat/cadena.h"
#include "fat/particion.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

std::string FATloaddata(DiscoAbierto& disco, Lado lado, long long primero) {
  ParticionFat p = abrir_particion_fat(disco, lado);
  LectorRegion datos = lector_datos(p);
  return seguir_cadena(datos, primero, false).contenido;
}

long long FATbloques_para(long long longitud) {
  return longitud <= kFatPorRegistro ? 1 : (longitud + kFatPorRegistro - 1) / kFatPorRegistro;
}

}  // namespace tovarn
