// The FAT formatter: the partition in one sequential pass.
#include "fat/formato.h"

#include "fat/particion.h"
#include "imagen/errores.h"
#include "imagen/escritor.h"
#include "registros/disco.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

namespace {

// Builds the boot of an empty partition. The table, data and log regions each have l.n records,
// all free; records are numbered from 1, so 1 is the next free one in each.
Boot boot_nuevo(std::string_view raiz, std::string_view usuario, std::string_view password,
                long long tamano, const FatLayout& l, std::string_view fecha) {
  Boot b;
  b.poner(Boot::raiz, raiz);
  b.poner(Boot::usuario, usuario);
  b.poner(Boot::password, password);
  b.poner(Boot::tamano_sistema, tamano);
  b.poner(Boot::tablas_usadas, "0");
  b.poner(Boot::bloques_usados, "0");
  b.poner(Boot::logs_usados, "0");
  b.poner(Boot::siguiente_tabla_libre, "1");
  b.poner(Boot::siguiente_bloque_libre, "1");
  b.poner(Boot::siguiente_log_libre, "1");
  b.poner(Boot::tablas_libres, l.n);
  b.poner(Boot::bloques_libres, l.n);
  b.poner(Boot::logs_libres, l.n);
  b.poner(Boot::fecha_creacion, fecha);
  b.poner(Boot::fecha_montaje, "00/00/0000 00:00");
  b.poner(Boot::contador_montajes, "0");
  b.poner(Boot::inicio_tablas, l.rel_tablas());
  b.poner(Boot::inicio_bloques, l.rel_bloques());
  b.poner(Boot::inicio_log, l.rel_log());
  b.poner(Boot::tamano_tabla, static_cast<long long>(Tabla::kTamano));
  b.poner(Boot::tamano_bloque, static_cast<long long>(Datos::kTamano));
  b.poner(Boot::tamano_log, kFatTamanoLog);
  return b;
}

}  // namespace

FatLayout ubicar_formato_fat(Imagen& imagen, long long tamano, long long inicio) {
  FatLayout l = FatLayout::para(inicio, FatLayout::n_para_tamano(tamano));
  // Nothing has been written at this point, so a partition that is too small or reaches beyond the
  // image is refused with the image unchanged.
  if (tamano < kFatCabecera || !imagen.contiene(inicio, l.usados())) {
    throw DiscoDanado("particion FAT fuera de la imagen");
  }
  return l;
}

// The layout is used as given, with no range check here; ubicar_formato_fat makes that check and
// has to run first.
void formatear_fat(Imagen& imagen, const FatLayout& l, long long tamano, std::string_view raiz,
                   std::string_view usuario, std::string_view password, std::string_view fecha) {
  Boot boot = boot_nuevo(raiz, usuario, password, tamano, l, fecha);
  // The order of these calls is the order on the image: boot, table records, data records. It must
  // match the region starts stored in the boot.
  EscritorEnOrden escritor(imagen, l.inicio);
  escritor.agregar(boot, 1);
  escritor.agregar(tabla_libre(), l.n);
  escritor.agregar(datos_libre(), l.n);
  escritor.vaciar();
  imagen.escribir_ceros(l.log(1), l.n * kFatTamanoLog);

  // The image's header is updated last, so the partition is counted only after its regions have
  // been written. It is read afresh and only its count changes, for example from 2 to 3.
  Disco cabecera = imagen.leer_registro<Disco>(0);
  cabecera.poner(Disco::particiones, cabecera.numero(Disco::particiones) + 1);
  imagen.escribir_registro(0, cabecera);
}

}  // namespace tovarn
