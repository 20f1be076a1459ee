// The FAT store: single records by number, reading, storing and freeing a chain.
#include "fat/almacen.h"

#include "fat/cadena.h"
#include "fat/particion.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

namespace {

// Where record k of each region lies, checked against the region.
long long en_tabla(const ParticionFat& p, long long k) {
  p.l.comprobar_tabla(k);
  return p.l.tabla(k);
}

long long en_datos(const ParticionFat& p, long long k) {
  p.l.comprobar_datos(k);
  return p.l.datos(k);
}

}  // namespace

Tabla FATobtener_tabla(Contexto& ctx, long long numero, int selector, const Disco& disco) {
  ParticionFat p = abrir_particion_fat(ctx, selector, disco);
  return p.img.leer_registro<Tabla>(en_tabla(p, numero));
}

void FATguardar_tabla(Contexto& ctx, long long numero, int selector, const Disco& disco,
                      const Tabla& tabla) {
  ParticionFat p = abrir_particion_fat(ctx, selector, disco);
  p.l.comprobar_tabla(numero);
  escribir_tablas(p, {{numero, tabla}});
}

Datos FATobtener_datos(Contexto& ctx, long long numero, int selector, const Disco& disco) {
  ParticionFat p = abrir_particion_fat(ctx, selector, disco);
  return p.img.leer_registro<Datos>(en_datos(p, numero));
}

void FATguardar_datos(Contexto& ctx, long long numero, int selector, const Disco& disco,
                      const Datos& datos) {
  ParticionFat p = abrir_particion_fat(ctx, selector, disco);
  p.l.comprobar_datos(numero);
  escribir_datos(p, {{numero, datos}});
}

std::string FATloaddata(Contexto& ctx, long long primero, int selector, const Disco& disco) {
  ParticionFat p = abrir_particion_fat(ctx, selector, disco);
  LectorRegion datos = lector_datos(p);
  return seguir_cadena(datos, primero, false).contenido;
}

void FATguardar(Contexto& ctx, std::string_view contenido, int selector, const Disco& disco) {
  ParticionFat p = abrir_para_cambiar(ctx, selector, disco);
  long long k = leer_numero_campo(p.boot.bytes, Boot::siguiente_bloque_libre);
  if (k == 0) throw DiscoDanado("no hay bloques de datos libres");
  escribir_contenido(p, contenido, k, {});
  guardar_boot(p);
}

void FAT_delete_all_data(Contexto& ctx, long long primero, int selector, const Disco& disco) {
  ParticionFat p = abrir_para_cambiar(ctx, selector, disco);
  LectorRegion datos = lector_datos(p);
  CadenaFat c = seguir_cadena(datos, primero, true);
  liberar_datos(p, std::move(c.registros));
  guardar_boot(p);
}

long long FATbloques_para(long long longitud) {
  return longitud <= kFatPorRegistro ? 1 : (longitud + kFatPorRegistro - 1) / kFatPorRegistro;
}

}  // namespace tovarn
