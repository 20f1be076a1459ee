// Laying a partition out anew, its journal and the disk's header kept.
#include "reparacion/particion_nueva.h"

#include <vector>

#include "disco/mbr.h"
#include "ext3/formato.h"
#include "fat/formato.h"
#include "registros/disco.h"
#include "registros/ext3_layout.h"
#include "registros/fat.h"
#include "registros/fat_layout.h"
#include "registros/log.h"
#include "registros/texto.h"
#include "reparacion/bitacora_reparada.h"
#include "reparacion/falla.h"

namespace tovarn::reparacion {

// Works in a fixed order: header, journal and FAT credentials are read into memory, the partition
// is formatted, then header and journal are written back. The space checks made here throw Falla
// before the formatter is called.
void rehacer_particion(DiscoAbierto& d, Lado lado, const std::string& fecha,
                       const std::function<void(const std::string&)>& arreglo) {
  Imagen& img = d.imagen();
  const Particion part = d.particion(lado);
  const long long tamano = leer_mbr(img).numero(Mbr::tamano_particion);
  const Disco cabecera = img.leer_registro<Disco>(0);
  const bool ext3 = part.sistema == SistemaArchivos::kExt3;
  long long log1 = 0;
  long long n = 0;
  std::vector<Log> diario;
  // Call it once `log1` and `n` are set and before formatting, since it reads the old slots from
  // the image. The range check covers the whole journal before the first read.
  auto guardar_diario = [&]() {
    if (!img.contiene(log1, n * Log::kTamano)) throw Falla("la bitacora no cabe en la imagen");
    for (long long k = 1; k <= n; ++k) {
      // Slots count from 1: slot 3 lies two records past `log1` and lands in `diario[2]`.
      diario.push_back(img.leer_registro<Log>(log1 + (k - 1) * Log::kTamano));
    }
  };
  if (ext3) {
    const long long cuantos = Ext3Layout::n_para_tamano(tamano);
    // A size too small for even one inode leaves no layout to build.
    if (cuantos < 1) throw Falla("el tamano de particion del arranque no deja lugar");
    const Ext3Layout l = Ext3Layout::para(part.inicio, cuantos);
    if (!img.contiene(part.inicio, l.usados())) throw Falla("la particion EXT3 no cabe");
    log1 = l.log(1);
    n = l.n;
    guardar_diario();
    ext(img, tamano, part.inicio, [&fecha] { return fecha; });
  } else {
    const FatLayout l = ubicar_formato_fat(img, tamano, part.inicio);
    log1 = l.log(1);
    n = l.n;
    guardar_diario();
    // Read before formatting, which writes this partition's boot record anew with the user and
    // password taken from here.
    const Boot viejo = img.leer_registro<Boot>(part.inicio);
    formatear_fat(img, l, tamano, d.nombre(), viejo.vista(Boot::usuario),
                  viejo.vista(Boot::password), fecha);
  }
  img.escribir_registro(0, cabecera);
  for (long long k = 1; k <= n; ++k) {
    const Log& log = diario[static_cast<std::size_t>(k - 1)];
    // Slots that were blank are skipped and stay as the formatter left them; the others return to
    // their own positions, so the journal's order holds.
    if (!en_blanco(log)) img.escribir_registro(log1 + (k - 1) * Log::kTamano, log);
  }
  // Told last, so a failure thrown earlier reports no fix.
  arreglo(
      formato("%s: la particion se rehace entera (su primer registro o su raiz no se "
              "puede leer)",
              ext3 ? "EXT3" : "FAT"));
}

}  // namespace tovarn::reparacion
