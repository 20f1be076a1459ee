// Lookups and room checks that the mirrored changes run before their first write.
#include "fat/almacen.h"
#include "fat/busqueda.h"
#include "fat/cadena.h"
#include "fat/pasos.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

ParticionFat& PasosFat::particion() {
  // Opened on the first call and kept, so later lookups and changes share one reader and one boot
  // in memory.
  if (!p_) p_.emplace(abrir_particion_fat(disco_, lado_));
  return *p_;
}

ParticionFat& PasosFat::para_cambiar() {
  if (!p_) {
    p_.emplace(abrir_para_cambiar(disco_, lado_));
  } else {
    // Only the journal may have written since: its counters are in the boot.
    p_->boot = p_->img.leer_registro<Boot>(p_->l.inicio);
    comprobar_contadores(*p_);
  }
  return *p_;
}

std::optional<Tabla> PasosFat::buscar_entrada(long long nivel, std::string_view padre,
                                              std::string_view nombre) {
  std::optional<EntradaFat> e = buscar_en_carpeta(particion(), nivel, padre, nombre);
  if (!e) return std::nullopt;
  return e->tabla;
}

bool PasosFat::existe_carpeta_nivel(std::string_view nombre, long long nivel) {
  ParticionFat& p = particion();
  bool existe = false;
  const TextoBuscado buscado(Tabla::nombre, nombre);
  recorrer_tabla(p, [&](long long, const VistaTabla& t) {
    // The result is overwritten at each record, so the pass has to stop at the first match;
    // otherwise the next record would reset it to false.
    existe = buscado.en(t.bytes) && t.numero(Tabla::nivel) == nivel && es_carpeta(t);
    return !existe;
  });
  return existe;
}

bool PasosFat::hay_espacio_crear(long long longitud) {
  const ParticionFat& p = particion();
  // A creation starts from the record named by the next-free field, so a 0 there means no room
  // whatever the counter says.
  if (leer_numero_campo(p.boot.bytes, Boot::siguiente_tabla_libre) == 0 ||
      leer_numero_campo(p.boot.bytes, Boot::tablas_libres) < 1) {
    return false;
  }
  if (longitud < 0) return true;
  return leer_numero_campo(p.boot.bytes, Boot::siguiente_bloque_libre) != 0 &&
         leer_numero_campo(p.boot.bytes, Boot::bloques_libres) >= FATbloques_para(longitud);
}

bool PasosFat::hay_espacio_editar(long long nivel, std::string_view nombre, long long primer_bloque,
                                  long long longitud) {
  ParticionFat& p = particion();
  std::optional<EntradaFat> archivo = buscar_archivo(p, nivel, nombre, primer_bloque);
  if (!archivo) return true;  // the edit will change nothing
  LectorRegion datos = lector_datos(p);
  // The walk accepts only records in use, so none of those given back is already among the free
  // ones. With 1 free and an old chain of 3, a content needing 4 records fits.
  long long devueltos =
      static_cast<long long>(seguir_cadena(datos, primer_bloque, true).registros.size());
  return FATbloques_para(longitud) <=
         leer_numero_campo(p.boot.bytes, Boot::bloques_libres) + devueltos;
}

bool PasosFat::archivo_existe(long long nivel, std::string_view nombre, long long primer_bloque) {
  if (primer_bloque < 1) return false;  // a folder's -1 names no content
  return buscar_archivo(particion(), nivel, nombre, primer_bloque).has_value();
}

}  // namespace tovarn
