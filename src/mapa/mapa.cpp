// Opening the disk, running the verifier's checks and reading both partitions.
#include "mapa/mapa.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "disco/almacen.h"
#include "disco/mbr.h"
#include "imagen/archivo_reporte.h"
#include "mapa/hallazgos.h"
#include "mapa/lectura.h"
#include "mapa/pagina.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"
#include "verificador/cabecera.h"
#include "verificador/espejo.h"
#include "verificador/ext3.h"
#include "verificador/fat.h"

namespace tovarn {

namespace {

using mapa::Modelo;
using mapa::ParticionMapa;
using mapa::Region;

// The findings, as the verifier hands them over; the journals it looks at into `vistas`.
long long hallar_problemas(Imagen& img, const Disco& disco, Modelo& m, verificacion::Disposicion& d,
                           mapa::BitacorasVistas& vistas) {
  // Each finding is copied into the model as its own string, so the model never depends on the
  // view's lifetime. The lambda holds `m` by reference, so `inf` must not outlive this call.
  verificacion::AlHallar al_hallar = [&m](std::string_view l) { m.hallazgos.emplace_back(l); };
  verificacion::Informe inf(al_hallar);
  inf.vista = &vistas;
  // Comes before the file system checks because its result decides which of them run: each one
  // needs its partition's place in `d`, and a partition left empty there is skipped.
  d = verificacion::verificar_arranque(img, disco, inf);
  std::optional<verificacion::Arbol> ext3;
  std::optional<verificacion::Arbol> fat;
  if (d.ext3) ext3 = verificacion::verificar_ext3(img, d.ext3->inicio, d.tamano_particion, inf);
  if (d.fat) {
    fat = verificacion::verificar_fat(img, d.fat->inicio, d.tamano_particion, m.nombre, inf);
  }
  // The mirror comparison needs both trees, so a disk with only one readable side skips it. Both
  // trees are moved from here and must not be used afterwards.
  if (ext3 && fat) verificacion::comparar_espejo(std::move(*ext3), std::move(*fat), inf);
  return inf.problemas();
}

// The partitions the boot record places inside the image, in disk order, each cut where
// the image or the next partition begins.
void leer_particiones(Imagen& img, const verificacion::Disposicion& d, Modelo& m,
                      mapa::BitacorasVistas& vistas) {
  Mbr mbr = leer_mbr(img);
  // Any value other than EXT3 in this field makes FAT the active side. With EXT3 there, i = 0
  // gives true == true (active) and i = 1 gives false == true (mirror).
  const bool ext3_activa = mbr.es(Mbr::sistema_archivos, "EXT3");
  for (int i = 0; i < 2; ++i) {
    const auto& lugar = i == 0 ? d.ext3 : d.fat;
    if (!lugar) continue;
    ParticionMapa p;
    p.sistema = i == 0 ? "EXT3" : "FAT";
    p.activa = (i == 0) == ext3_activa;
    p.inicio = lugar->inicio;
    // Cut at the end of the image: a partition of 500 bytes starting at 600 in an image of 1000
    // gets min(500, 400) = 400.
    p.tamano = std::min(d.tamano_particion, m.tamano - p.inicio);
    // Computed from the full size the boot record gives, not from the cut `p.tamano`, so cutting a
    // partition does not change its number of records.
    p.n = i == 0 ? Ext3Layout::n_para_tamano(d.tamano_particion)
                 : FatLayout::n_para_tamano(d.tamano_particion);
    // A partition too small for even one record is left out of the model, so its bytes are not
    // reserved when the unused ranges are worked out.
    if (p.n < 1) continue;
    m.particiones_mapa.push_back(std::move(p));
  }
  // Both the loop below and regiones_del_disco walk the partitions from low to high offsets and
  // depend on this order.
  std::sort(m.particiones_mapa.begin(), m.particiones_mapa.end(),
            [](const ParticionMapa& a, const ParticionMapa& b) { return a.inicio < b.inicio; });
  // Writing the test as `i + 1 < size` keeps an empty list from wrapping the unsigned size. A
  // partition at 100 with 500 bytes, followed by one at 400, is cut to 300.
  for (std::size_t i = 0; i + 1 < m.particiones_mapa.size(); ++i) {
    ParticionMapa& p = m.particiones_mapa[i];
    p.tamano = std::min(p.tamano, m.particiones_mapa[i + 1].inicio - p.inicio);
  }
  // The readers run once order and sizes are final. They get a reference into the vector, so
  // nothing may be added to it while they work.
  for (ParticionMapa& p : m.particiones_mapa) {
    if (p.sistema == "EXT3") {
      mapa::leer_ext3(img, p, &vistas);
    } else {
      mapa::leer_fat(img, p, &vistas);
    }
  }
}

// The header, the boot record, and every byte no file system uses, as the disk's own
// regions, in order.
void regiones_del_disco(Modelo& m) {
  m.disco = {{"disco", "cabecera", 0, Disco::kTamano}, {"disco", "mbr", kOffsetMbr, Mbr::kTamano}};
  // `hasta` is the first byte not yet accounted for.
  long long hasta = kInicioPrimeraParticion;
  for (const ParticionMapa& p : m.particiones_mapa) {
    if (p.inicio > hasta) m.disco.push_back({"disco", "libre", hasta, p.inicio - hasta});
    // Advances by the bytes the file system uses, not by what the boot record grants, so the tail
    // of a partition shows as unused: with a start of 1000, 800 used and the next partition at
    // 2000, the range 1800 to 1999 is "libre". The max keeps the mark from moving back when ranges
    // overlap.
    hasta = std::max(hasta, p.inicio + p.usados);
  }
  if (m.tamano > hasta) m.disco.push_back({"disco", "libre", hasta, m.tamano - hasta});
}

Verificacion leer_disco(Imagen& img, const std::string& nombre, Modelo& m) {
  Disco disco;
  // A reason means refusal, and the model is left untouched. Otherwise `disco` is ready for the
  // reads below.
  if (auto motivo = verificacion::no_es_disco(img, nombre, disco)) {
    return {Veredicto::kNoValido, 0, *motivo};
  }
  // The name and size must be set before the steps below: the FAT check is given the name, and
  // partitions and unused ranges are cut against the size.
  m.nombre = nombre;
  m.tamano = static_cast<long long>(img.tamano());
  m.particiones = disco.numero(Disco::particiones);
  verificacion::Disposicion d;
  mapa::BitacorasVistas vistas;
  long long problemas = hallar_problemas(img, disco, m, d, vistas);
  leer_particiones(img, d, m, vistas);
  regiones_del_disco(m);
  // Runs last, when the findings, grids, trees and regions it works with are all in the model.
  mapa::marcar_hallazgos(m);
  return {problemas == 0 ? Veredicto::kSano : Veredicto::kConProblemas, problemas, {}};
}

}  // namespace

Mapa dibujar_mapa(const std::string& nombre, EntornoImagenes& entorno) {
  // The name is checked before a path is built from it.
  if (!nombre_de_disco_valido(nombre)) return {{Veredicto::kNombreNoValido, 0, {}}, {}};
  Apertura estado = Apertura::kAbierta;
  auto archivo = entorno.abrir_lectura(ruta_de_disco(nombre), estado);
  switch (estado) {
    case Apertura::kAbierta:
      break;
    case Apertura::kNoExiste:
      return {{Veredicto::kNoExiste, 0, {}}, {}};
    case Apertura::kEnUso:
      return {{Veredicto::kEnUso, 0, {}}, {}};
    case Apertura::kNoLegible:
    case Apertura::kNoEscribible:
      return {{Veredicto::kNoValido, 0, "no se puede abrir para leer"}, {}};
    case Apertura::kNoRegular:
      return {{Veredicto::kNoValido, 0, "no es un archivo regular"}, {}};
  }
  Modelo m;
  Mapa r;
  // `img` takes over the open file and goes out of scope with this block, so the page is drawn
  // later from the model alone. Damage that stops the reading discards whatever the model had
  // gathered.
  try {
    Imagen img(std::move(archivo));
    r.verificacion = leer_disco(img, nombre, m);
  } catch (const DiscoDanado& e) {
    return {{Veredicto::kIlegible, 0, e.what()}, {}};
  }
  // leer_disco can also refuse the image; its verdict and reason are then returned with an empty
  // page.
  if (r.verificacion.veredicto == Veredicto::kSano ||
      r.verificacion.veredicto == Veredicto::kConProblemas) {
    r.pagina = mapa::escribir_pagina(m, r.verificacion.problemas);
  }
  return r;
}

std::string ruta_mapa(const std::string& nombre) {
  return std::string(sistema_reporte) + nombre + "_mapa.html";
}

bool escribir_mapa(EntornoImagenes& entorno, const std::string& ruta, std::string_view pagina) {
  std::unique_ptr<ArchivoReporte> archivo = entorno.crear_reporte(ruta);
  if (!archivo) return false;
  // The short circuit matters: a page that was not written whole is never published.
  return archivo->escribir(pagina.data(), pagina.size()) && archivo->publicar();
}

}  // namespace tovarn
