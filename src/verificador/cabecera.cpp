// The header and boot record checks.
#include "verificador/cabecera.h"

#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"

namespace tovarn::verificacion {

namespace {

// Decides whether an image is a disk at all and, when it is, checks its header and boot record
// against the size the header gives. `no_es_disco` comes first: it fills the `Disco` that
// `verificar_arranque` then works from, and its size test is what ties `tamano` to the real length
// of the image. Wrong fields are reported to the `Informe` without stopping the checks that can
// still be made. The `Disposicion` returned names a file system only when its used bytes lie
// inside the image and the two partitions do not overlap.
constexpr long long kMega = 1LL << 20;
constexpr long long kTamanoMaximo = 128;

// The bytes a freshly formatted file system takes of a partition of `tamano` bytes.
long long usados(SistemaArchivos s, long long tamano) {
  return s == SistemaArchivos::kExt3
             ? Ext3Layout::para(0, Ext3Layout::n_para_tamano(tamano)).usados()
             : FatLayout::para(0, FatLayout::n_para_tamano(tamano)).usados();
}

const char* nombre_sistema(SistemaArchivos s) {
  return s == SistemaArchivos::kExt3 ? "EXT3" : "FAT";
}

// A blank disk's boot record: every byte zero, or only `sistema_archivos` set, which
// swapping the partitions of a blank disk writes.
bool arranque_en_blanco(Mbr mbr) {
  // `mbr` is a copy, so clearing the field here leaves the caller's record as it was. Any other
  // text in the field stays and makes the record count as not blank.
  if (mbr_nombra_sistema(mbr)) mbr.poner(Mbr::sistema_archivos, "");
  for (unsigned char b : mbr.bytes) {
    if (b != 0) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> no_es_disco(Imagen& img, const std::string& nombre, Disco& disco) {
  if (!img.contiene(0, Disco::kTamano)) return "es mas corto que una cabecera de disco";
  disco = img.leer_registro<Disco>(0);
  long long tamano = disco.numero(Disco::tamano);
  // The upper bound, 131072 MB, is wider than the 128 MB a disk may have: an image of 200 MB whose
  // header agrees is still a disk, and `verificar_arranque` reports its size. It also keeps the
  // product small, at most 2^37.
  if (tamano < 1 || tamano > kTamanoMaximo * 1024 ||
      static_cast<std::uint64_t>(tamano * kMega) != img.tamano()) {
    return formato("mide %llu bytes y su cabecera dice %s MB",
                   static_cast<unsigned long long>(img.tamano()),
                   mostrar(disco.texto(Disco::tamano)).c_str());
  }
  if (disco.texto(Disco::nombre) != nombre) {
    return "su cabecera lo llama '" + mostrar(disco.texto(Disco::nombre)) + "'";
  }
  return std::nullopt;
}

Disposicion verificar_arranque(Imagen& img, const Disco& disco, Informe& inf) {
  long long tamano = disco.numero(Disco::tamano);
  if (tamano < 4 || tamano > kTamanoMaximo || tamano % 4 != 0) {
    inf.problema(
        formato("Cabecera: el tamano %lld MB no es un multiplo de 4 entre 4 y 128", tamano));
  }
  comprobar_campo(inf, "Cabecera", disco.bytes, Disco::inicio_mbr, kOffsetMbr);

  Disposicion d;
  // For 4 MB this is (4194304 - 132) / 2 = 2097086 bytes.
  d.tamano_particion = (tamano * kMega - kInicioPrimeraParticion) / 2;
  Mbr mbr = img.leer_registro<Mbr>(kOffsetMbr);
  // Both conditions are needed: a count of 0 beside a boot record with other bytes set falls
  // through to the checks of a partitioned disk.
  if (disco.numero(Disco::particiones) == 0 && arranque_en_blanco(mbr)) {
    comprobar_campo(inf, "Cabecera", disco.bytes, Disco::particiones, 0);
    return d;
  }
  if (!mbr_nombra_sistema(mbr)) {
    inf.problema(
        "Arranque: el registro de arranque no nombra EXT3 ni FAT: la creacion de las "
        "particiones quedo a medias (formatear el disco lo deja en blanco)");
    return d;
  }
  comprobar_campo(inf, "Cabecera", disco.bytes, Disco::particiones, 2);
  comprobar_campo(inf, "Arranque", mbr.bytes, Mbr::tamano_particion, d.tamano_particion);
  comprobar_campo(inf, "Arranque", mbr.bytes, Mbr::tipo_particion, "Primaria");
  comprobar_campo(inf, "Arranque", mbr.bytes, Mbr::activa, 1);

  SistemaArchivos activa =
      mbr.es(Mbr::sistema_archivos, "EXT3") ? SistemaArchivos::kExt3 : SistemaArchivos::kFat;
  SistemaArchivos raid =
      activa == SistemaArchivos::kExt3 ? SistemaArchivos::kFat : SistemaArchivos::kExt3;
  long long inicio_activa = mbr.numero(Mbr::inicio_activa);
  long long inicio_raid = mbr.numero(Mbr::inicio_raid);

  // One partition starts at 132, the other at the first one's used size + 644, 512 bytes
  // after the first one's last byte.
  struct Lugar {
    long long inicio;
    SistemaArchivos sistema;
  };
  Lugar lugares[2] = {{inicio_activa, activa}, {inicio_raid, raid}};
  // Index in `lugares` of the partition that starts first, or -1. The other one is then `1 -
  // primera`.
  int primera = inicio_activa == kInicioPrimeraParticion ? 0
                : inicio_raid == kInicioPrimeraParticion ? 1
                                                         : -1;
  if (primera < 0) {
    inf.problema(
        formato("Arranque: ninguna particion empieza en el byte %lld (inicio_activa "
                "%lld, inicio_raid %lld)",
                kInicioPrimeraParticion, inicio_activa, inicio_raid));
  } else {
    const Lugar& otra = lugares[1 - primera];
    long long esperado =
        usados(lugares[primera].sistema, d.tamano_particion) + kSeparacionParticiones;
    // A wrong start is only reported; the partition is still offered for checking at the place the
    // boot record gives, if it fits there.
    if (otra.inicio != esperado) {
      inf.problema(
          formato("Arranque: la particion %s empieza en el byte %lld y deberia "
                  "empezar en el %lld",
                  nombre_sistema(otra.sistema), otra.inicio, esperado));
    }
  }

  bool caben[2];
  for (int i = 0; i < 2; ++i) {
    const Lugar& l = lugares[i];
    caben[i] = l.inicio >= kInicioPrimeraParticion &&
               img.contiene(l.inicio, usados(l.sistema, d.tamano_particion));
    if (!caben[i]) {
      inf.problema(formato("Arranque: la particion %s (byte %lld) no cabe en la imagen",
                           nombre_sistema(l.sistema), l.inicio));
    }
  }
  if (caben[0] && caben[1]) {
    // `a` is the one that starts lower, whichever is active. On equal starts `a` is the active
    // one, and the test below finds the overlap.
    const Lugar& a = lugares[0].inicio <= lugares[1].inicio ? lugares[0] : lugares[1];
    const Lugar& b = &a == &lugares[0] ? lugares[1] : lugares[0];
    if (b.inicio < a.inicio + usados(a.sistema, d.tamano_particion)) {
      inf.problema("Arranque: las dos particiones se solapan");
      return d;
    }
  }
  for (int i = 0; i < 2; ++i) {
    // A partition that does not fit leaves its optional empty, while the other can still be
    // checked.
    if (!caben[i]) continue;
    auto& destino = lugares[i].sistema == SistemaArchivos::kExt3 ? d.ext3 : d.fat;
    destino = UbicacionSistema{lugares[i].inicio};
  }
  return d;
}

}  // namespace tovarn::verificacion
