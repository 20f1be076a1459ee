// Building in-memory disks for library tests.
#include "support/disco_prueba.h"

#include "disco/mbr.h"
#include "ext3/formato.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"
#include "menus/fat_formato.h"

namespace tovarn::prueba {

// Builds a test disk in memory: its record goes to offset 0 of a new image, both partitions are
// formatted, and the boot record is stored at kOffsetMbr. The first partition starts at
// kInicioPrimeraParticion and the second at the value the first formatter returned plus
// kSeparacionParticiones, so the order decides which one is active. With Orden::kNinguna only the
// record is written and both starts stay 0. The console works on two string streams, which entrada
// loads and salida drains.
DiscoPrueba::DiscoPrueba(Orden orden, int megas, const std::string& proteccion,
                         const std::string& nombre)
    : consola_(in_, out_), ctx_(consola_, entorno_) {
  disco_.poner(Disco::nombre, nombre);
  disco_.poner(Disco::tamano, megas);
  disco_.poner(Disco::particiones, "0");
  disco_.poner(Disco::inicio_mbr, "79");
  set_disco(ctx_, nombre);
  ruta_ = ctx_.g.directorio;
  entorno_.crear(ruta_, static_cast<std::uint64_t>(megas) << 20);
  {
    Imagen img(entorno_.abrir(ruta_));
    img.escribir_registro(0, disco_);
  }
  if (orden == Orden::kNinguna) return;

  // Each partition gets half of what remains after 132 bytes: 4 MB gives (4194304 - 132) / 2 =
  // 2097086.
  long long tamano = ((static_cast<long long>(megas) << 20) - 132) / 2;
  entrada(proteccion);
  // Both partitions are laid out on one opening of the disk, as the dialogue does.
  DiscoAbierto abierto = abrir_disco(ctx_, disco_);
  auto formatear_ext3 = [&](long long inicio) {
    return ext(abierto.imagen(), tamano, inicio, [&] {
      settime(ctx_);
      return ctx_.g.fecha;
    });
  };
  long long usados = 0;
  if (orden == Orden::kExt3Fat) {
    usados = formatear_ext3(kInicioPrimeraParticion);
    fat(ctx_, abierto, tamano, usados + kSeparacionParticiones);
  } else {
    usados = fat(ctx_, abierto, tamano, kInicioPrimeraParticion);
    formatear_ext3(usados + kSeparacionParticiones);
  }
  inicio_activa_ = kInicioPrimeraParticion;
  inicio_raid_ = usados + kSeparacionParticiones;
  Mbr mbr;
  mbr.poner(Mbr::inicio_activa, inicio_activa_);
  mbr.poner(Mbr::inicio_raid, inicio_raid_);
  mbr.poner(Mbr::sistema_archivos, orden == Orden::kExt3Fat ? "EXT3" : "FAT");
  mbr.poner(Mbr::tipo_particion, "Primaria");
  mbr.poner(Mbr::activa, 1);
  mbr.poner(Mbr::tamano_particion, tamano);
  Imagen& img = abierto.imagen();
  img.escribir_registro(kOffsetMbr, mbr);
  disco_ = img.leer_registro<Disco>(0);
  salida();
}

void DiscoPrueba::entrada(const std::string& texto) {
  // A stream read to its end keeps its end-of-file flag, and str() does not reset it.
  in_.clear();
  in_.str(texto);
}

std::string DiscoPrueba::salida() {
  std::string s = out_.str();
  out_.str("");
  return s;
}

}  // namespace tovarn::prueba
