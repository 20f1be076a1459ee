// The FAT checks of the boot, the table, the data records and the chains.
#include "verificador/fat.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "registros/fat_layout.h"
#include "registros/texto.h"
#include "verificador/bitacoras.h"
#include "verificador/fat_vista.h"
#include "verificador/lectura.h"

namespace tovarn::verificacion {

namespace {

// Checks a FAT partition in stages that feed one another. verificar_fat derives the layout from
// the partition's size, compares the boot with it, and stops there when the region starts
// disagree. leer_tabla turns the used table records into entries, leer_datos keeps each used data
// record's state, link and piece, and recorrer_cadenas joins the two, writing each file's length
// and digest into its entry. The tree is built after that because it copies those two values. Both
// scans tally used and free records in a Cuenta, which is then held against the boot's counters.
constexpr const char* kBoot = "FAT: boot";
// Length of a full piece: a data record that links to another must hold this many bytes.
constexpr std::size_t kPieza = 51;

// The boot's fields against n. False when its region starts are not the ones n gives:
// the records are then not where it says, and nothing more is read.
bool comprobar_boot(const Boot& b, const FatLayout& l, long long tamano, const std::string& disco,
                    Informe& inf) {
  auto campo = [&](const Campo& c, long long esperado) {
    return comprobar_campo(inf, kBoot, b.bytes, c, esperado);
  };
  // A wrong disk name or size is reported but leaves the result true, since no offset is taken
  // from these fields.
  comprobar_campo(inf, kBoot, b.bytes, Boot::raiz, disco);
  campo(Boot::tamano_sistema, tamano);
  // Every start is checked, so that each wrong one has its line.
  bool describe = true;
  for (auto [c, esperado] : {std::pair{Boot::inicio_tablas, l.rel_tablas()},
                             std::pair{Boot::inicio_bloques, l.rel_bloques()},
                             std::pair{Boot::inicio_log, l.rel_log()}}) {
    if (!campo(c, esperado)) describe = false;
  }
  campo(Boot::tamano_tabla, Tabla::kTamano);
  campo(Boot::tamano_bloque, Datos::kTamano);
  campo(Boot::tamano_log, kFatTamanoLog);
  return describe;
}

// A region's used and free records against the boot's counters and next-free field.
struct Cuenta {
  long long usados = 0;
  long long libres = 0;
  // First free record met, 0 while there is none, so a full region expects "0" in the next-free
  // field. It is the lowest one only if records are counted in ascending order.
  long long menor_libre = 0;

  // `estado` "1" is in use, "0" free; anything else is reported by the caller.
  void contar(long long k, std::string_view estado) {
    // A state other than "0" or "1" enters neither count, so the two may add up to less than n.
    if (estado == "1") ++usados;
    if (estado != "0") return;
    ++libres;
    if (menor_libre == 0) menor_libre = k;
  }
  // Records desde..hasta, all free.
  void contar_libres(long long desde, long long hasta) {
    // Both ends count: 5..9 adds 5 records, and 5 becomes the next free one if none came before.
    libres += hasta - desde + 1;
    if (menor_libre == 0) menor_libre = desde;
  }
  void comprobar(const Boot& b, const Campo& usados_c, const Campo& libres_c,
                 const Campo& siguiente_c, Informe& inf) const {
    comprobar_campo(inf, kBoot, b.bytes, usados_c, usados);
    comprobar_campo(inf, kBoot, b.bytes, libres_c, libres);
    comprobar_campo(inf, kBoot, b.bytes, siguiente_c, menor_libre);
  }
};

// The data region: each record's state, link and piece.
struct DatosVista {
  std::vector<unsigned char> usado;     // [k - 1]
  std::vector<std::int32_t> siguiente;  // [k - 1]; -1 when outside 0..n
  Piezas piezas;                        // those of the records in use

  std::string_view pieza(long long k) const { return piezas.pieza(k); }
};

// State and link are indexed by k - 1, but pieces by k itself. A record not in use keeps link 0
// and stores no piece, so the chain walk has to test `usado` before it reads either.
DatosVista leer_datos(Imagen& img, const FatLayout& l, const Boot& boot, Informe& inf) {
  const auto n = static_cast<std::size_t>(l.n);
  DatosVista d{std::vector<unsigned char>(n, 0), std::vector<std::int32_t>(n, 0), Piezas(l.n)};
  Cuenta cuenta;
  if (inf.vista != nullptr) inf.vista->region(l.datos(1), Datos::kTamano, l.n);
  // A free record as the formatter writes it: only its `estado` is looked at.
  Datos libre;
  libre.poner(Datos::estado, "0");
  libre.poner(Datos::siguiente, "0");
  recorrer_registros<Datos>(
      img, l.datos(1), l.n, libre,
      [&](long long k, std::span<const unsigned char> r) {
        auto i = static_cast<std::size_t>(k - 1);
        std::string_view estado = vista_campo(r, Datos::estado);
        cuenta.contar(k, estado);
        // Once reported, a record with an unknown state is left as not in use, so a chain that
        // reaches it is said to follow a free record.
        if (estado != "1") {
          if (estado != "0") {
            inf.problema(formato("FAT: el registro de datos %lld tiene estado '%s'", k,
                                 mostrar(estado).c_str()));
          }
          return;
        }
        d.usado[i] = 1;
        if (inf.vista != nullptr) inf.vista->registro(k, r);
        auto donde = [k] { return formato("FAT: el registro de datos %lld", k); };
        comprobar_campo(inf, donde, r, Datos::id, k);
        long long s = leer_numero_campo(r, Datos::siguiente);
        // A link outside the region becomes -1, which ends the chain walk just as 0 does and keeps
        // it from indexing past the vectors. With n 100, a link of 101 is reported and stored as
        // -1.
        if (s < 0 || s > l.n) {
          inf.problema(
              formato("%s tiene siguiente %lld, fuera de 0..%lld", donde().c_str(), s, l.n));
          s = -1;
        }
        d.siguiente[i] = static_cast<std::int32_t>(s);
        std::string_view pieza = vista_campo(r, Datos::data);
        // The piece is cut to the length getsize gives, and that length is what the chain walk
        // compares with kPieza.
        d.piezas.guardar(k, pieza.substr(0, static_cast<std::size_t>(getsize(pieza))));
      },
      [&](long long desde, long long hasta) { cuenta.contar_libres(desde, hasta); });
  cuenta.comprobar(boot, Boot::bloques_usados, Boot::bloques_libres, Boot::siguiente_bloque_libre,
                   inf);
  return d;
}

// One used table record: its type, depth, name and first data record.
bool revisar_tabla(long long k, std::span<const unsigned char> r, const FatLayout& l, TablaEnUso& e,
                   Informe& inf) {
  auto donde = [k] { return formato("FAT: la tabla %lld", k); };
  std::string_view tipo = vista_campo(r, Tabla::tipo);
  e.k = k;
  e.nombre = leer_texto(r, Tabla::nombre);
  e.padre = leer_texto(r, Tabla::padre);
  e.nivel = leer_numero_campo(r, Tabla::nivel);
  e.carpeta = tipo == "dir";
  // A bad name does not drop the entry: a file's chain is still followed and a folder can still
  // hold entries.
  if (!nombre_entrada_valido(e.nombre) || e.nombre == "." || e.nombre == "..") {
    inf.problema(
        formato("%s tiene un nombre no valido: '%s'", donde().c_str(), mostrar(e.nombre).c_str()));
  }
  if (tipo != "dir" && tipo != "file") {
    inf.problema(
        formato("%s esta en uso y su tipo es '%s'", donde().c_str(), mostrar(tipo).c_str()));
    return false;
  }
  // The tree uses `nivel` as an index into kFatNivelMaximo + 1 slots, so a depth outside the range
  // must not get past here.
  if (e.nivel < 1 || e.nivel > kFatNivelMaximo) {
    inf.problema(formato("%s tiene nivel '%s'", donde().c_str(),
                         mostrar(vista_campo(r, Tabla::nivel)).c_str()));
    return false;
  }
  // `primer` stays 0 for a folder and for a file whose start is invalid. Such a file is kept, but
  // its chain is never entered and its length remains 0.
  long long primero = leer_numero_campo(r, Tabla::primer_bloque);
  if (e.carpeta) {
    comprobar_campo(
        inf, [&] { return donde() + " (una carpeta)"; }, r, Tabla::primer_bloque, -1);
  } else if (!l.valido(primero)) {
    inf.problema(formato("%s (un archivo) tiene primer_bloque %lld, fuera de 1..%lld",
                         donde().c_str(), primero, l.n));
  } else {
    e.primer = primero;
  }
  return true;
}

std::vector<TablaEnUso> leer_tabla(Imagen& img, const FatLayout& l, const Boot& boot,
                                   Informe& inf) {
  std::vector<TablaEnUso> entradas;
  Cuenta cuenta;
  if (inf.vista != nullptr) inf.vista->region(l.tabla(1), Tabla::kTamano, l.n);
  Tabla libre;
  libre.poner(Tabla::estado, "0");
  libre.poner(Tabla::primer_bloque, "-1");
  recorrer_registros<Tabla>(
      img, l.tabla(1), l.n, libre,
      [&](long long k, std::span<const unsigned char> r) {
        std::string_view estado = vista_campo(r, Tabla::estado);
        cuenta.contar(k, estado);
        if (estado != "1") {
          if (estado != "0") {
            inf.problema(
                formato("FAT: la tabla %lld tiene estado '%s'", k, mostrar(estado).c_str()));
          }
          return;
        }
        if (inf.vista != nullptr) inf.vista->registro(k, r);
        TablaEnUso e;
        // A rejected record has already been counted as used, but its chain will not be followed,
        // so its data records can be reported later as belonging to no file.
        if (revisar_tabla(k, r, l, e, inf)) entradas.push_back(std::move(e));
      },
      [&](long long desde, long long hasta) { cuenta.contar_libres(desde, hasta); });
  cuenta.comprobar(boot, Boot::tablas_usadas, Boot::tablas_libres, Boot::siguiente_tabla_libre,
                   inf);
  return entradas;
}

// Follows every file's chain: each record in use, owned by one file once, every record
// but the last full, the last ending in "0". Then every used record must be in a chain.
void recorrer_cadenas(std::vector<TablaEnUso>& entradas, const DatosVista& d, const FatLayout& l,
                      Informe& inf) {
  // Indexed by data record number, slot 0 unused. Holds the table record that claimed it; 0 can
  // mean none because table numbers start at 1.
  std::vector<std::int32_t> dueno(static_cast<std::size_t>(l.n) + 1, 0);
  for (TablaEnUso& e : entradas) {
    if (e.carpeta) continue;
    long long r = e.primer;
    auto archivo = [&e] {
      return formato("FAT: el archivo '%s' (tabla %lld)", mostrar(e.nombre).c_str(), e.k);
    };
    Huella h;
    // Each turn claims an unowned record or stops, so even a looping chain ends after at most n
    // claims. After a stop, the length and digest cover the part read so far.
    while (r > 0) {
      auto i = static_cast<std::size_t>(r - 1);
      std::int32_t& du = dueno[static_cast<std::size_t>(r)];
      if (d.usado[i] == 0) {
        inf.problema(
            formato("%s sigue al registro de datos %lld, que esta libre", archivo().c_str(), r));
        break;
      }
      // Tested before the shared case, as both find an owner. For table 3 with links 5, 8, 5, the
      // second visit to 5 finds owner 3, the file itself.
      if (du == e.k) {
        inf.problema(formato("%s tiene una cadena que vuelve al registro de datos %lld",
                             archivo().c_str(), r));
        break;
      }
      // The first file in `entradas` to reach a shared record keeps it; the later file's content
      // ends just before it.
      if (du != 0) {
        inf.problema(
            formato("FAT: el registro de datos %lld es de las cadenas de las tablas %lld "
                    "y %lld",
                    r, static_cast<long long>(du), e.k));
        break;
      }
      du = static_cast<std::int32_t>(e.k);
      std::string_view pieza = d.pieza(r);
      long long s = d.siguiente[i];
      // A short piece is accepted where the link is 0 or -1. One of 30 bytes that links to record
      // 9 is reported, yet its bytes still count and the walk goes on.
      if (s > 0 && pieza.size() < kPieza) {
        inf.problema(formato("%s tiene el registro de datos %lld incompleto y no es el ultimo",
                             archivo().c_str(), r));
      }
      h.agregar(pieza);
      r = s;
    }
    e.longitud = h.longitud();
    e.huella = h.valor();
  }
  // Needs the claims of all files, so it runs after the loop. Used records behind a broken link
  // show up here too, unless another file claimed them.
  for (long long r = 1; r <= l.n; ++r) {
    if (d.usado[static_cast<std::size_t>(r - 1)] != 0 && dueno[static_cast<std::size_t>(r)] == 0) {
      inf.problema(
          formato("FAT: el registro de datos %lld esta en uso y no es de ningun archivo", r));
    }
  }
}

}  // namespace

// Wrong region starts in the boot also give nullopt. Problems found after that point do not: they
// go to the report, and the tree returned may lack the entries they concern.
std::optional<Arbol> verificar_fat(Imagen& img, long long inicio, long long tamano,
                                   const std::string& disco, Informe& inf) {
  FatLayout l = FatLayout::para(inicio, FatLayout::n_para_tamano(tamano));
  if (l.n < 1) {
    inf.problema("FAT: la particion no tiene lugar para ningun registro");
    return std::nullopt;
  }
  auto boot = img.leer_registro<Boot>(inicio);
  if (!comprobar_boot(boot, l, tamano, disco, inf)) {
    inf.problema("FAT: el boot no describe la particion; no se revisa el resto");
    return std::nullopt;
  }
  std::vector<TablaEnUso> entradas = leer_tabla(img, l, boot, inf);
  {
    // The block releases the data view, whose size grows with n, before the tree and journal
    // checks, which do not use it.
    DatosVista d = leer_datos(img, l, boot, inf);
    recorrer_cadenas(entradas, d, l, inf);
  }
  Arbol arbol = construir_arbol_fat(entradas, inf);
  verificar_bitacora_fat(img, l, boot, inf);
  return arbol;
}

}  // namespace tovarn::verificacion
