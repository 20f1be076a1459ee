// The boot record's two writers: the complete record after a layout, and the swap of
// the active and the mirror partition.
#include <span>

#include "disco/mbr.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"
#include "menus/menu_disco.h"

namespace tovarn {

void arranque(Contexto& ctx, DiscoAbierto& abierto, long long inicio_activa, long long inicio_raid,
              std::string_view sistema_archivos, std::string_view tipo_particion, int activa,
              long long tamano_particion) {
  Mbr mbr;
  mbr.poner(Mbr::inicio_activa, inicio_activa);
  mbr.poner(Mbr::inicio_raid, inicio_raid);
  mbr.poner(Mbr::sistema_archivos, sistema_archivos);
  mbr.poner(Mbr::tipo_particion, tipo_particion);
  mbr.poner(Mbr::activa, activa);
  mbr.poner(Mbr::tamano_particion, tamano_particion);
  {
    // The fields after the file system's name go first, then the starts and the name:
    // until the name is whole the disk counts as blank, so a stop while the record is
    // written never leaves a layout that names its file system without its size.
    constexpr std::size_t kCola = Mbr::tipo_particion.offset;
    std::span<const unsigned char> bytes(mbr.bytes);
    Imagen& img = abierto.imagen();
    img.escribir(kOffsetMbr + static_cast<long long>(kCola), bytes.subspan(kCola));
    img.escribir(kOffsetMbr, bytes.first(kCola));
  }
  ctx.consola.linea("mbr creado exitosamente!");
}

void editar_arranque(Contexto& ctx, const Disco& disco) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  Imagen& img = abierto.imagen();
  Mbr viejo = leer_mbr(img);
  Mbr nuevo = viejo;
  // The starts are copied byte for byte: on a blank disk they stay empty.
  nuevo.copiar(Mbr::inicio_activa, viejo, Mbr::inicio_raid);
  nuevo.copiar(Mbr::inicio_raid, viejo, Mbr::inicio_activa);
  nuevo.poner(Mbr::sistema_archivos, viejo.es(Mbr::sistema_archivos, "EXT3") ? "FAT" : "EXT3");
  img.escribir_registro(kOffsetMbr, nuevo);
}

}  // namespace tovarn
