// The disk verifier on in-memory images: sound disks pass, each fault is reported, and
// the command prints what the verifier hands over.
#include "verificador/verificador.h"
#include "menus/ayudas.h"
#include "support/bitacora_prueba.h"
#include "support/fat_pasos_prueba.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bitacora/bitacora.h"
#include "disco/mbr.h"
#include "ext3/escritura.h"
#include "menus/contexto.h"
#include "menus/menu_disco.h"
#include "menus/verificar.h"
#include "registros/disco.h"
#include "registros/ext3_layout.h"
#include "registros/fat_layout.h"
#include "registros/texto.h"
#include "support/disco_prueba.h"
#include "support/ext3_acciones.h"

namespace tovarn::prueba {
namespace {

// What one run of the console command gave: the value it returned and the text it printed.
struct Resultado {
  int estado;
  std::string salida;
};

// Runs the console command over the disk and keeps both results. The first call to salida throws
// away text that earlier steps left behind, so the second one returns just what this run printed
// and tests can compare it whole.
Resultado verificar(DiscoPrueba& d, const std::string& nombre = "dk") {
  d.salida();
  int estado = verificar_en_consola(nombre, d.ctx().consola, d.entorno());
  return {estado, d.salida()};
}

// Reads a record of type R at an absolute byte offset of the image, not one relative to a
// partition. The image is opened for this one read, so the record shows the bytes as they stand
// now.
template <class R>
R leer(DiscoPrueba& d, long long offset) {
  Imagen img(d.entorno().abrir(d.ctx().g.directorio));
  return img.leer_registro<R>(offset);
}

// The counterpart of leer: it stores the whole record at an absolute offset, so a caller that
// wants to change one field has to read the record first and write it back.
template <class R>
void escribir(DiscoPrueba& d, long long offset, const R& r) {
  Imagen img(d.entorno().abrir(d.ctx().g.directorio));
  img.escribir_registro(offset, r);
}

// A fault: what it changes in the image and a text the report must hold.
struct Falla {
  // Names the case in the failure messages, since several faults run inside one test.
  const char* nombre;
  // Plants the fault; it gets a sound disk that no other fault has touched.
  std::function<void(DiscoPrueba&)> romper;
  // A part of the expected report, found by substring search, so record numbers and counts around
  // it may vary.
  const char* reportado;
};

// Builds a new disk with hacer for each fault, so one fault cannot hide or cause the report of the
// next. Besides the expected text it looks for "problema", which matches the closing line in the
// singular and in the plural.
void EsperaQueCadaFallaSeReporte(const std::vector<Falla>& fallas,
                                 const std::function<DiscoPrueba()>& hacer) {
  for (const Falla& f : fallas) {
    DiscoPrueba d = hacer();
    f.romper(d);
    Resultado r = verificar(d);
    EXPECT_EQ(r.estado, kVerificacionConProblemas) << f.nombre << "\n" << r.salida;
    EXPECT_NE(r.salida.find(f.reportado), std::string::npos) << f.nombre << "\n" << r.salida;
    EXPECT_NE(r.salida.find("problema"), std::string::npos) << f.nombre;
  }
}

// Checks the write counter as well as the bytes: writing back identical bytes would leave the
// image equal, and only the counter would show it.
TEST(VerificadorCabecera, UnDiscoEnBlancoEstaSanoYNoSeEscribe) {
  DiscoPrueba d(Orden::kNinguna);
  std::vector<unsigned char> antes = d.bytes();
  long long escrituras = d.entorno().escrituras;
  Resultado r = verificar(d);
  EXPECT_EQ(r.estado, kVerificacionSana);
  EXPECT_EQ(r.salida, "El disco dk esta sano\n");
  EXPECT_EQ(d.entorno().escrituras, escrituras);
  EXPECT_EQ(d.bytes(), antes);
}

// The boot record written here has just sistema_archivos set, and that is accepted on a disk
// without partitions. The same kind of disk with tipo_particion set and no file system named is a
// fault in the next test, so the verifier has to tell the two apart.
TEST(VerificadorCabecera, UnDiscoEnBlancoConLasParticionesIntercambiadasEstaSano) {
  DiscoPrueba d(Orden::kNinguna);
  Mbr mbr;
  mbr.poner(Mbr::sistema_archivos, "EXT3");
  escribir(d, kOffsetMbr, mbr);
  EXPECT_EQ(verificar(d).estado, kVerificacionSana);
}

TEST(VerificadorCabecera, CadaFallaDeLaCabeceraODelArranqueSeReporta) {
  // Makes a fault that puts value v in one field of the disk header and leaves the other fields as
  // read. The field is captured by reference because the Disco fields outlive the vector; a
  // temporary Campo passed here would dangle by the time the fault runs.
  auto campo_disco = [](const Campo& c, const char* v) {
    return [&c, v](DiscoPrueba& d) {
      auto disco = leer<Disco>(d, 0);
      disco.poner(c, v);
      escribir(d, 0, disco);
    };
  };
  std::vector<Falla> fallas = {
      {"inicio_mbr distinto de 79", campo_disco(Disco::inicio_mbr, "80"), "inicio_mbr"},
      {"particiones sin registro de arranque", campo_disco(Disco::particiones, "1"),
       "no nombra EXT3 ni FAT"},
      {"registro de arranque con datos en un disco sin particiones",
       [](DiscoPrueba& d) {
         Mbr mbr;
         mbr.poner(Mbr::tipo_particion, "Primaria");
         escribir(d, kOffsetMbr, mbr);
       },
       "no nombra EXT3 ni FAT"},
  };
  // These faults need a disk without partitions, so the maker passes kNinguna instead of taking a
  // populated disk.
  EsperaQueCadaFallaSeReporte(fallas, [] { return DiscoPrueba(Orden::kNinguna); });
}

// The header and the image length are changed together. With the size set to 5 and the image left
// at its old length, the verifier would stop at the mismatch and answer kVerificacionImposible,
// and the multiple-of-4 rule would not be reached.
TEST(VerificadorCabecera, UnTamanoQueNoEsMultiploDeCuatroSeReporta) {
  DiscoPrueba d(Orden::kNinguna, 4);
  auto disco = leer<Disco>(d, 0);
  disco.poner(Disco::tamano, 5);
  // 5 << 20 is 5242880 bytes, the length that matches a header size of 5.
  d.bytes().resize(5 << 20);
  escribir(d, 0, disco);
  Resultado r = verificar(d);
  EXPECT_EQ(r.estado, kVerificacionConProblemas);
  EXPECT_NE(r.salida.find("multiplo de 4"), std::string::npos) << r.salida;
}

// These cases end in kVerificacionImposible, not kVerificacionConProblemas: the image cannot be
// taken as the disk dk at all, so there is an error message and no list of problems. Cutting the
// image to 1 << 20 bytes gives the 1048576 that the first message quotes.
TEST(VerificadorCabecera, LoQueNoEsUnaImagenDeDiscoNoSePuedeVerificar) {
  struct Caso {
    const char* nombre;
    std::function<void(DiscoPrueba&)> romper;
    const char* mensaje;
  } casos[] = {
      {"mas corta que su tamano", [](DiscoPrueba& d) { d.bytes().resize(1 << 20); },
       "Error: el disco dk no es valido o esta dañado (mide 1048576 bytes"},
      {"mas corta que una cabecera", [](DiscoPrueba& d) { d.bytes().resize(40); },
       "Error: el disco dk no es valido o esta dañado ("},
      {"otro nombre en la cabecera",
       [](DiscoPrueba& d) {
         // The image stays well formed and only the name differs, so this covers the comparison
         // between the name asked for and the one stored in the header.
         auto disco = leer<Disco>(d, 0);
         disco.poner(Disco::nombre, "dm");
         escribir(d, 0, disco);
       },
       "Error: el disco dk no es valido o esta dañado (su cabecera lo llama 'dm')"},
      {"un fallo de lectura", [](DiscoPrueba& d) { d.entorno().fallar_lectura = 1; },
       "Error: no se pudo leer el disco dk ("},
  };
  for (const Caso& c : casos) {
    DiscoPrueba d(Orden::kNinguna);
    c.romper(d);
    Resultado r = verificar(d);
    EXPECT_EQ(r.estado, kVerificacionImposible) << c.nombre;
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the message; what follows, such as a system's reason, is free.
    EXPECT_EQ(r.salida.rfind(c.mensaje, 0), 0u) << c.nombre << "\n" << r.salida;
  }
}

TEST(VerificadorCabecera, UnDiscoRetenidoPorSuMenuEstaEnUso) {
  DiscoPrueba d(Orden::kNinguna);
  // Holds the disk as an open menu would. The reservation lives as long as this variable keeps it,
  // which is why the result is stored and not dropped.
  Reserva menu = d.entorno().reservar(d.ctx().g.directorio);
  ASSERT_EQ(menu.estado, EstadoReserva::kTomada);
  Resultado r = verificar(d);
  EXPECT_EQ(r.estado, kVerificacionImposible);
  EXPECT_EQ(r.salida, "Error: el disco dk esta en uso por otro proceso\n");
  // Assigning an empty Reserva gives the disk back. Without this step the second verification
  // would still find it in use.
  menu = {};
  EXPECT_EQ(verificar(d).estado, kVerificacionSana);
}

// A well-formed name with no disk behind it and a malformed name get different messages. The names
// with separators or dots matter because a name taken as a path could lead out of the disks'
// folder.
TEST(VerificadorCabecera, UnDiscoQueNoExisteOUnNombreNoValidoNoSeVerifican) {
  DiscoPrueba d(Orden::kNinguna);
  Resultado r = verificar(d, "dw");
  EXPECT_EQ(r.estado, kVerificacionImposible);
  EXPECT_EQ(r.salida, "Error: el disco dw no existe\n");
  for (const char* nombre : {"", "..", "a/b", "../sistema/dk", "\x1b]0;t\x07"}) {
    r = verificar(d, nombre);
    EXPECT_EQ(r.estado, kVerificacionImposible) << nombre;
    EXPECT_EQ(r.salida.rfind("Error: nombre de disco no valido", 0), 0u) << r.salida;
    // The refused name is shown with its control bytes escaped.
    EXPECT_EQ(r.salida.find('\x1b'), std::string::npos) << r.salida;
  }
}

// ---- Partitioned disks: sound ones pass, each fault is reported. ----

// A disk with a little of everything on both partitions, made as the mirrored changes
// make it: each change on both file systems and one record in each journal.
//   /docs/  /docs/a ("hola")  /docs/sub/  /docs/sub/largo (600 characters, continuations)
//   /notas (130 characters)  /vacio (empty)  /muchos/ (25 files: a continued folder)
class Poblado {
 public:
  // A folder on both file systems: its EXT3 inode, the FAT depth of its entries, its name.
  struct Lugar {
    // Is 0 when the folder was made on the FAT side alone, so such a Lugar cannot be used to
    // create EXT3 entries.
    long long inodo;
    // The level of the entries inside the folder, not of the folder's own entry: 1 for the root, 2
    // for docs, 3 for docs/sub.
    long long nivel;
    // FAT entries refer to their parent by this name together with the level, not by a record
    // number.
    std::string nombre;
  };

  // With kFatExt3 the selectors become 0 for EXT3 and 1 for FAT; with kExt3Fat, 1 and 0. The steps
  // below leave 32 records in each journal: docs 1, a 2, sub 3, largo 4, notas 5, vacio 6, muchos
  // 7, and f0 to f24 in 8 to 32. Other tests address slots by these numbers, so adding, removing
  // or moving a step here changes what they hit.
  explicit Poblado(Orden orden = Orden::kExt3Fat)
      : d(orden), sel_ext3(orden == Orden::kFatExt3 ? 0 : 1), sel_fat(1 - sel_ext3) {
    Lugar docs = carpeta(kRaiz, "docs");
    archivo(docs, "a", "hola");
    Lugar sub = carpeta(docs, "sub");
    archivo(sub, "largo", std::string(600, 'x'));
    archivo(kRaiz, "notas", std::string(130, 'n'));
    archivo(kRaiz, "vacio", "");
    Lugar muchos = carpeta(kRaiz, "muchos");
    // The lengths run from 0 to 24 characters, so f0 is one more file without contents.
    for (int i = 0; i < 25; ++i) archivo(muchos, "f" + std::to_string(i), std::string(i, 'm'));
    d.salida();
  }

  // Creates the folder on the sides asked for and returns it as a place for further entries, one
  // level deeper. Turning off ext3 or fat makes a difference between the mirrors, yet both
  // journals still get their record, so the journals stay sound and the mirror difference is the
  // sole fault.
  Lugar carpeta(const Lugar& en, const std::string& nombre, bool ext3 = true, bool fat = true) {
    if (ext3) ext3_crear_carpeta(ctx(), disco(), lado_de(sel_ext3), en.inodo, nombre);
    if (fat) fat_crear_carpeta(ctx(), disco(), lado_de(sel_fat), nombre, en.nivel, en.nombre);
    registrar("Crear carpeta", 1, "Carpeta creada: " + nombre);
    // The lookup runs after the creation above, which is why its result is dereferenced directly.
    // Without an EXT3 side there is nothing to look up and 0 stands for no inode.
    long long inodo = ext3 ? *ext3_buscar(ctx(), disco(), lado_de(sel_ext3), en.inodo, nombre) : 0;
    return {inodo, en.nivel + 1, nombre};
  }

  // Takes the same switches as carpeta and also writes to both journals whichever sides it
  // creates. Returns nothing, because no further entries can hang from a file; tests find it again
  // with inodo or tabla.
  void archivo(const Lugar& en, const std::string& nombre, const std::string& contenido,
               bool ext3 = true, bool fat = true) {
    if (ext3) ext3_crear_archivo(ctx(), disco(), lado_de(sel_ext3), en.inodo, nombre, contenido);
    if (fat)
      fat_crear_archivo(ctx(), disco(), lado_de(sel_fat), nombre, contenido, en.nivel, en.nombre);
    registrar("Crear archivo", 0, "Archivo creado: " + nombre + " Contenido: " + contenido);
  }

  Contexto& ctx() { return d.ctx(); }
  const Disco& disco() { return d.disco(); }
  // Selector 1 means the active partition and 0 the other one, so these two functions turn a
  // selector into the absolute offset where its file system starts, in either order.
  long long inicio_ext3() { return sel_ext3 != 0 ? d.inicio_activa() : d.inicio_raid(); }
  long long inicio_fat() { return sel_fat != 0 ? d.inicio_activa() : d.inicio_raid(); }

  // The layout is worked out from the image at each call and not kept, so it follows the bytes as
  // they are. A test that needs offsets after damaging the superblock should take them beforehand.
  Ext3Layout ext3() {
    Imagen img(d.entorno().abrir(d.ctx().g.directorio));
    return abrir_ext3(img, inicio_ext3());
  }
  FatLayout fat() {
    Imagen img(d.entorno().abrir(d.ctx().g.directorio));
    return abrir_fat(img, inicio_fat());
  }

  // The EXT3 inode of a path from the root ("docs/sub/largo").
  long long inodo(const std::string& ruta) {
    // The root is inode 1, and each turn of the loop replaces k with the inode of the next name.
    long long k = 1;
    std::size_t pos = 0;
    while (pos <= ruta.size()) {
      // When no slash is left, find returns npos and the minimum turns it into the end of the
      // path. For "docs/a" the first turn takes 0 to 4, "docs"; pos becomes 5 and the second takes
      // 5 to 6, "a"; pos becomes 7, past the size of 6, and the loop ends.
      std::size_t fin = std::min(ruta.find('/', pos), ruta.size());
      k = *ext3_buscar(ctx(), disco(), lado_de(sel_ext3), k, ruta.substr(pos, fin - pos));
      pos = fin + 1;
    }
    return k;
  }
  // The FAT table record of the entry called `nombre` (the fixture's names are unique).
  long long tabla(const std::string& nombre) {
    FatLayout l = fat();
    // Table records are numbered from 1 to n inclusive. The state is compared before the name
    // because a record that is not in use must not match by its contents.
    for (long long k = 1; k <= l.n; ++k) {
      auto t = leer<Tabla>(d, l.tabla(k));
      if (t.es(Tabla::estado, "1") && t.es(Tabla::nombre, nombre)) return k;
    }
    // Marks the test as failed without leaving the function, since a function that returns a value
    // cannot use the ASSERT macros. Returning 1 gives the callers a valid record number to go on
    // with.
    ADD_FAILURE() << "sin tabla " << nombre;
    return 1;
  }
  // The data record where the file's chain begins. Tests use it to reach the chain's links and
  // contents.
  long long primer_dato(const std::string& nombre) {
    return leer<Tabla>(d, fat().tabla(tabla(nombre))).numero(Tabla::primer_bloque);
  }

  // Reads a record, lets `f` change it, writes it back.
  template <class R>
  void cambiar(long long offset, const std::function<void(R&)>& f) {
    R r = leer<R>(d, offset);
    f(r);
    escribir(d, offset, r);
  }
  // Moves a counter by delta from its stored value, so a nonzero delta gives a wrong figure
  // without the test having to know the right one. It needs a field that holds a number.
  void cambiar_sb(const Campo& c, long long delta) {
    cambiar<Superbloque>(inicio_ext3(), [&](Superbloque& s) { s.poner(c, s.numero(c) + delta); });
  }
  void cambiar_boot(const Campo& c, long long delta) {
    cambiar<Boot>(inicio_fat(), [&](Boot& b) { b.poner(c, b.numero(c) + delta); });
  }
  // A reference straight into the image's memory, to damage bytes that belong to no field or lie
  // in a bitmap. It is valid until the vector is resized, so use it at once.
  unsigned char& byte(long long offset) { return d.bytes()[static_cast<std::size_t>(offset)]; }

  // The root as a place: inode 1, with its entries on FAT level 1 and no parent name.
  static inline const Lugar kRaiz{1, 1, ""};
  DiscoPrueba d;
  // Declared before sel_fat because members are initialized in declaration order and sel_fat is
  // computed from this one.
  int sel_ext3;
  int sel_fat;

 private:
  // Writes the same change to both journals, as the mirrored commands do: selector 1, the active
  // partition, gets the plain operation name and selector 0 gets it with the prefix "COPIA:".
  // Expected texts for the mirror's journal therefore carry the prefix, whichever file system it
  // is.
  void registrar(const std::string& operacion, int es_carpeta, const std::string& descripcion) {
    registrar_por_selector(ctx(), 1, disco(), operacion, es_carpeta, "dk://", descripcion);
    registrar_por_selector(ctx(), 0, disco(), "COPIA:" + operacion, es_carpeta, "dk://",
                           descripcion);
  }
};

// A fault of a partitioned disk and a text its report must hold.
struct FallaPoblado {
  const char* nombre;
  std::function<void(Poblado&)> romper;
  const char* reportado;
};

// Each fault gets its own populated disk in the default order, EXT3 active. One fault may give
// several findings, so the check asks for the expected text among them and not for an exact
// report.
void EsperaQueCadaFallaSeReporte(const std::vector<FallaPoblado>& fallas) {
  for (const FallaPoblado& f : fallas) {
    Poblado p;
    f.romper(p);
    Resultado r = verificar(p.d);
    EXPECT_EQ(r.estado, kVerificacionConProblemas) << f.nombre << "\n" << r.salida;
    EXPECT_NE(r.salida.find(f.reportado), std::string::npos) << f.nombre << "\n" << r.salida;
  }
}

// Repeats the blank disk's checks on a full one. Both orders run because the start of each file
// system and the journal that carries the "COPIA:" records depend on it.
TEST(VerificadorParticiones, UnDiscoPobladoEstaSanoEnCualquierOrdenYNoSeEscribe) {
  for (Orden orden : {Orden::kExt3Fat, Orden::kFatExt3}) {
    Poblado p(orden);
    std::vector<unsigned char> antes = p.d.bytes();
    long long escrituras = p.d.entorno().escrituras;
    Resultado r = verificar(p.d);
    EXPECT_EQ(r.estado, kVerificacionSana) << r.salida;
    EXPECT_EQ(r.salida, "El disco dk esta sano\n");
    EXPECT_EQ(p.d.entorno().escrituras, escrituras);
    EXPECT_EQ(p.d.bytes(), antes);
  }
}

TEST(VerificadorParticiones, UnDiscoRecienParticionadoOConLasParticionesIntercambiadasEstaSano) {
  DiscoPrueba recien(Orden::kExt3Fat);
  EXPECT_EQ(verificar(recien).salida, "El disco dk esta sano\n");
  Poblado p;
  // The boot record is edited after the disk has been filled, so the verifier must accept the swap
  // with files and journals already in place.
  editar_arranque(p.ctx(), p.disco());
  EXPECT_EQ(verificar(p.d).salida, "El disco dk esta sano\n");
}

TEST(VerificadorParticiones, CadaFallaDelArranqueSeReporta) {
  // Builds a fault that sets one boot record field. The offset cases differ from the right value
  // by a single byte, 2097470 for 2097469 and 133 for 132, so a comparison with any slack would
  // miss them.
  auto mbr = [](const Campo& c, const char* v) {
    return [&c, v](Poblado& p) { p.cambiar<Mbr>(kOffsetMbr, [&](Mbr& m) { m.poner(c, v); }); };
  };
  EsperaQueCadaFallaSeReporte({
      {"tamano_particion", mbr(Mbr::tamano_particion, "2097000"), "tamano_particion es '2097000'"},
      {"tipo_particion", mbr(Mbr::tipo_particion, "Logica"), "tipo_particion es 'Logica'"},
      {"activa", mbr(Mbr::activa, "0"), "activa es '0'"},
      {"inicio_raid", mbr(Mbr::inicio_raid, "2097470"), "deberia empezar en el 2097469"},
      {"ninguna en 132", mbr(Mbr::inicio_activa, "133"),
       "ninguna particion empieza en el byte 132"},
      {"fuera de la imagen", mbr(Mbr::inicio_raid, "4194000"), "no cabe en la imagen"},
      {"particiones",
       [](Poblado& p) { p.cambiar<Disco>(0, [](Disco& c) { c.poner(Disco::particiones, 3); }); },
       "particiones es '3' y deberia ser '2'"},
  });
}

TEST(VerificadorParticiones, CadaFallaDeEXT3SeReporta) {
  // Each entry breaks one rule that ties two parts of the file system together: bitmap and record
  // state, counters and real counts, folder lines and inodes, or block pointers and owners.
  EsperaQueCadaFallaSeReporte({
      {"un bit del mapa de inodos borrado",
       [](Poblado& p) { p.byte(p.ext3().bitmap_inodos() + p.inodo("docs/a") - 1) = 0; },
       "EXT3: la entrada /docs/a nombra el inodo"},
      {"un bit del mapa de bloques borrado",
       [](Poblado& p) {
         // The bitmap holds one byte per block and blocks count from 1, so block b has its byte at
         // b - 1. The block number comes from the inode of notas, which makes it a block known to
         // be in use.
         long long b = leer<Inodo>(p.d, p.ext3().inodo(p.inodo("notas"))).numero(Inodo::i_block1);
         p.byte(p.ext3().bitmap_bloques() + b - 1) = 0;
       },
       "esta libre en el mapa de bloques"},
      {"un byte del mapa que no es 0 ni 1",
       [](Poblado& p) { p.byte(p.ext3().bitmap_inodos() + p.inodo("docs") - 1) = 2; }, "vale 2"},
      {"bloques_libres de mas", [](Poblado& p) { p.cambiar_sb(Superbloque::bloques_libres, 1); },
       "EXT3: superbloque: bloques_libres es"},
      {"inodos_libres de menos", [](Poblado& p) { p.cambiar_sb(Superbloque::inodos_libres, -1); },
       "EXT3: superbloque: inodos_libres es"},
      {"siguiente_bloque_libre equivocado",
       [](Poblado& p) { p.cambiar_sb(Superbloque::siguiente_bloque_libre, 1); },
       "EXT3: superbloque: siguiente_bloque_libre es"},
      {"la firma",
       [](Poblado& p) {
         p.cambiar<Superbloque>(p.inicio_ext3(),
                                [](Superbloque& s) { s.poner(Superbloque::firma_disco, "1"); });
       },
       "firma_disco es '1' y deberia ser '51493'"},
      {"un inodo huerfano",
       [](Poblado& p) {
         // Stores an inode that no folder line names. It is marked in use, so only the walk from
         // the root can tell that nothing leads to it.
         ext3_guardar_suelto(p.ctx(), p.disco(), lado_de(p.sel_ext3), "perdido", "file");
       },
       "esta en uso y no se alcanza desde la raiz"},
      {"un bloque de dos inodos",
       [](Poblado& p) {
         // Gives notas a pointer to the first block of docs/a, which keeps its own pointer, so
         // that block has two owners.
         long long a = leer<Inodo>(p.d, p.ext3().inodo(p.inodo("docs/a"))).numero(Inodo::i_block1);
         p.cambiar<Inodo>(p.ext3().inodo(p.inodo("notas")),
                          [&](Inodo& i) { i.poner(Inodo::i_block2, a); });
       },
       "pertenece a los inodos"},
      {"una continuacion en ciclo",
       [](Poblado& p) {
         // Makes the chain go from largo to its continuation c and back to largo. The walk has to
         // notice that largo already has its place, or it would not end.
         long long largo = p.inodo("docs/sub/largo");
         long long c = leer<Inodo>(p.d, p.ext3().inodo(largo)).numero(Inodo::i_Iblock);
         p.cambiar<Inodo>(p.ext3().inodo(c), [&](Inodo& i) { i.poner(Inodo::i_Iblock, largo); });
       },
       "ya tiene otro lugar en el arbol"},
      {"una continuacion de otro tipo",
       [](Poblado& p) {
         // Changes the type on the continuation and not on the first inode, so largo itself still
         // looks like a file and the two disagree.
         long long c =
             leer<Inodo>(p.d, p.ext3().inodo(p.inodo("docs/sub/largo"))).numero(Inodo::i_Iblock);
         p.cambiar<Inodo>(p.ext3().inodo(c), [](Inodo& i) { i.poner(Inodo::i_tipo, "dir"); });
       },
       "de otro i_tipo"},
      {"i_tam_archivo equivocado",
       [](Poblado& p) {
         // notas holds 130 characters, so a recorded size of 131 is wrong by one.
         p.cambiar<Inodo>(p.ext3().inodo(p.inodo("notas")),
                          [](Inodo& i) { i.poner(Inodo::i_tam_archivo, 131); });
       },
       "EXT3: /notas: el inodo"},
      {"un bloque en uso con estado 0",
       [](Poblado& p) {
         // Use of a block is recorded twice, in the bitmap and in the block's own state. Only the
         // state changes here, so the two contradict each other.
         long long b = leer<Inodo>(p.d, p.ext3().inodo(p.inodo("notas"))).numero(Inodo::i_block1);
         p.cambiar<Bloque>(p.ext3().bloque(b), [](Bloque& k) { k.poner(Bloque::estado, "0"); });
       },
       "su estado no es 1"},
      // Far from the records in use, among runs of free blocks that the scan takes whole.
      {"un bloque libre entre libres con otro estado",
       [](Poblado& p) {
         p.cambiar<Bloque>(p.ext3().bloque(p.ext3().n - 7),
                           [](Bloque& k) { k.poner(Bloque::estado, "x"); });
       },
       "esta libre y su estado no es 0"},
      {"un bloque en uso igual a uno libre",
       [](Poblado& p) {
         // Makes the block in use an exact copy of a free one. A scan that takes runs of
         // free-looking blocks whole must still compare them with the bitmap, where this block
         // remains in use.
         long long b = leer<Inodo>(p.d, p.ext3().inodo(p.inodo("notas"))).numero(Inodo::i_block1);
         p.cambiar<Bloque>(p.ext3().bloque(b), [](Bloque& k) {
           k = Bloque{};
           k.poner(Bloque::estado, "0");
         });
       },
       "su estado no es 1"},
      {"una linea mal formada",
       [](Poblado& p) {
         std::string raiz = ext3_contenido(p.ctx(), p.disco(), lado_de(p.sel_ext3), 1);
         ext3_reescribir(p.ctx(), p.disco(), lado_de(p.sel_ext3), 1, raiz + "sin-numero\n");
       },
       "la carpeta / tiene la linea 7 mal formada: 'sin-numero'"},
      {"'..' equivocado",
       [](Poblado& p) {
         // Rewrites the folder with its true inodes and a wrong parent only, 2 for 1. Keeping the
         // lines for a and sub matters: without them those inodes would also become unreachable
         // and cloud the case.
         long long docs = p.inodo("docs");
         std::string c = formato(". %lld\n.. 2\na %lld\nsub %lld\n", docs, p.inodo("docs/a"),
                                 p.inodo("docs/sub"));
         ext3_reescribir(p.ctx(), p.disco(), lado_de(p.sel_ext3), docs, c);
       },
       "la linea 2 de la carpeta /docs es '.. 2' y deberia ser '.. 1'"},
      {"una entrada repetida",
       [](Poblado& p) {
         // The second line is well formed and names an inode that exists, so the repeated name is
         // what breaks the rule.
         std::string raiz = ext3_contenido(p.ctx(), p.disco(), lado_de(p.sel_ext3), 1);
         raiz += formato("docs %lld\n", p.inodo("docs"));
         ext3_reescribir(p.ctx(), p.disco(), lado_de(p.sel_ext3), 1, raiz);
       },
       "la carpeta / tiene dos entradas llamadas 'docs'"},
      {"una entrada fuera de la tabla de inodos",
       [](Poblado& p) {
         // The line parses correctly and its number is what fails: the verifier must compare it
         // with the size of the table before it uses it to find an inode.
         std::string raiz = ext3_contenido(p.ctx(), p.disco(), lado_de(p.sel_ext3), 1);
         ext3_reescribir(p.ctx(), p.disco(), lado_de(p.sel_ext3), 1, raiz + "x 99999\n");
       },
       "la entrada /x nombra el inodo 99999, fuera de la tabla de inodos"},
  });
}

TEST(VerificadorParticiones, CadaFallaDeFATSeReporta) {
  EsperaQueCadaFallaSeReporte({
      // Far from the records in use, among runs of free records that the scan takes whole.
      {"una tabla libre entre libres con otro estado",
       [](Poblado& p) {
         p.cambiar<Tabla>(p.fat().tabla(p.fat().n - 7),
                          [](Tabla& t) { t.poner(Tabla::estado, "7"); });
       },
       "tiene estado '7'"},
      {"un registro de datos libre entre libres con otro estado",
       [](Poblado& p) {
         p.cambiar<Datos>(p.fat().datos(p.fat().n - 7),
                          [](Datos& x) { x.poner(Datos::estado, "7"); });
       },
       "tiene estado '7'"},
      {"bloques_usados de mas", [](Poblado& p) { p.cambiar_boot(Boot::bloques_usados, 1); },
       "FAT: boot: bloques_usados es"},
      {"tablas_libres de menos", [](Poblado& p) { p.cambiar_boot(Boot::tablas_libres, -1); },
       "FAT: boot: tablas_libres es"},
      {"siguiente_tabla_libre equivocado",
       [](Poblado& p) { p.cambiar_boot(Boot::siguiente_tabla_libre, 1); },
       "FAT: boot: siguiente_tabla_libre es"},
      {"siguiente_bloque_libre en 0",
       [](Poblado& p) {
         // Set outright and not through a delta, because the case is the value 0 itself: records
         // are numbered from 1, so 0 names none.
         p.cambiar<Boot>(p.inicio_fat(), [](Boot& b) { b.poner(Boot::siguiente_bloque_libre, 0); });
       },
       "FAT: boot: siguiente_bloque_libre es '0'"},
      {"una cadena en ciclo",
       [](Poblado& p) {
         // Relies on the fixture storing the 600 characters of largo in consecutive records, so
         // primero + 1 is the second link; pointing it back at the first closes the loop.
         long long primero = p.primer_dato("largo");
         p.cambiar<Datos>(p.fat().datos(primero + 1),
                          [&](Datos& x) { x.poner(Datos::siguiente, primero); });
       },
       "tiene una cadena que vuelve al registro de datos"},
      {"una cadena que sigue a un registro libre",
       [](Poblado& p) {
         // Record n, the last one, is far beyond what the fixture uses and so is free. The chain
         // of a then continues into a record that is not in use.
         long long n = p.fat().n;
         p.cambiar<Datos>(p.fat().datos(p.primer_dato("a")),
                          [&](Datos& x) { x.poner(Datos::siguiente, n); });
       },
       "que esta libre"},
      {"un registro de datos en ninguna cadena",
       [](Poblado& p) {
         // The 130 characters of notas take more than one record. Cutting the link after the first
         // leaves the rest marked as in use with no chain that reaches them.
         p.cambiar<Datos>(p.fat().datos(p.primer_dato("notas")),
                          [&](Datos& x) { x.poner(Datos::siguiente, 0); });
       },
       "esta en uso y no es de ningun archivo"},
      {"un registro de dos cadenas",
       [](Poblado& p) {
         // The entry vacio is made to begin at the first record of a, so two table entries claim
         // the same chain.
         long long a = p.primer_dato("a");
         p.cambiar<Tabla>(p.fat().tabla(p.tabla("vacio")),
                          [&](Tabla& t) { t.poner(Tabla::primer_bloque, a); });
       },
       "es de las cadenas de las tablas"},
      {"un id equivocado",
       [](Poblado& p) {
         p.cambiar<Datos>(p.fat().datos(p.primer_dato("notas")),
                          [](Datos& x) { x.poner(Datos::id, 999); });
       },
       "id es '999'"},
      {"un padre inexistente",
       [](Poblado& p) {
         // The entry a lies on level 2, so its parent must be a folder reachable on level 1, and
         // no folder there is called x.
         p.cambiar<Tabla>(p.fat().tabla(p.tabla("a")),
                          [](Tabla& t) { t.poner(Tabla::padre, "x"); });
       },
       "tiene padre 'x', que no es una carpeta alcanzable del nivel 1"},
      {"nivel 1 con padre",
       [](Poblado& p) {
         // notas is on level 1, directly under the root, where an entry must have no parent. That
         // docs exists does not help, since its entries belong on level 2.
         p.cambiar<Tabla>(p.fat().tabla(p.tabla("notas")),
                          [](Tabla& t) { t.poner(Tabla::padre, "docs"); });
       },
       "tiene padre 'docs' y no se alcanza desde la raiz"},
      {"una carpeta con primer_bloque",
       [](Poblado& p) {
         // A folder owns no data records and marks that with -1, so even a plausible record number
         // here is wrong.
         p.cambiar<Tabla>(p.fat().tabla(p.tabla("docs")),
                          [](Tabla& t) { t.poner(Tabla::primer_bloque, 3); });
       },
       "(una carpeta): primer_bloque es '3' y deberia ser '-1'"},
  });
}

TEST(VerificadorParticiones, CadaFallaDeLasBitacorasSeReporta) {
  // Builds a fault that edits slot k of one journal, EXT3 when ext3 is true. The returned function
  // captures by copy, because f refers to a temporary that is gone when the fault runs.
  auto ranura = [](bool ext3, long long k, const std::function<void(Log&)>& f) {
    return [=](Poblado& p) { p.cambiar<Log>(ext3 ? p.ext3().log(k) : p.fat().log(k), f); };
  };
  // Slots fill from 1 without gaps, and the fixture uses 1 to 32. Clearing slot 1 or 3 therefore
  // leaves a gap before used slots, while 200, 300 and the last slot are free and must be blank
  // throughout. Slot 1 records the folder docs, so its es_carpeta has to be 1.
  EsperaQueCadaFallaSeReporte({
      {"una ranura EXT3 en blanco antes de otras", ranura(true, 1, [](Log& l) { l = Log{}; }),
       "Bitacora EXT3: la ranura 1 esta libre y la 2, despues, en uso"},
      {"una ranura FAT en blanco antes de otras", ranura(false, 3, [](Log& l) { l = Log{}; }),
       "Bitacora FAT: la ranura 3 esta libre y la 4, despues, en uso"},
      {"una operacion desconocida",
       ranura(true, 2, [](Log& l) { l.poner(Log::tipo_operacion, "Borrar todo"); }),
       "la operacion desconocida 'Borrar todo'"},
      {"es_carpeta equivocado", ranura(false, 1, [](Log& l) { l.poner(Log::es_carpeta, 0); }),
       "Bitacora FAT: la ranura 1: es_carpeta es '0' y deberia ser '1'"},
      // A free slot must be blank to its last byte, whatever it holds and where.
      {"el ultimo byte de la ultima ranura EXT3",
       [](Poblado& p) { p.byte(p.ext3().log(p.ext3().n) + kTamanoLog - 1) = 'x'; },
       "esta libre y no en blanco"},
      {"un byte en medio de una ranura FAT libre",
       [](Poblado& p) { p.byte(p.fat().log(200) + 600) = 1; },
       "Bitacora FAT: la ranura 200 esta libre y no en blanco"},
      {"una ranura libre cuyo estado es el texto 0",
       ranura(true, 300, [](Log& l) { l.poner(Log::estado, "0"); }),
       "Bitacora EXT3: la ranura 300 esta libre y no en blanco"},
      {"logs_libres EXT3", [](Poblado& p) { p.cambiar_sb(Superbloque::logs_libres, 1); },
       "Bitacora EXT3: superbloque: logs_libres es"},
      {"logs_usados FAT", [](Poblado& p) { p.cambiar_boot(Boot::logs_usados, -1); },
       "Bitacora FAT: boot: logs_usados es"},
      {"siguiente_log_libre FAT", [](Poblado& p) { p.cambiar_boot(Boot::siguiente_log_libre, 1); },
       "Bitacora FAT: boot: siguiente_log_libre es"},
  });
}

// Compares the complete output, so each change must disturb the mirror and nothing else. The
// counters and journals stay right because the one-sided cases go through carpeta and archivo
// instead of editing records.
TEST(VerificadorParticiones, CadaDiferenciaDelEspejoEsUnaLinea) {
  struct Caso {
    const char* nombre;
    std::function<void(Poblado&)> cambiar;
    const char* linea;
  } casos[] = {
      {"un contenido distinto",
       [](Poblado& p) {
         // "hole" has the same four characters in length as "hola", so the sizes still agree and
         // only a comparison of the contents finds the difference.
         p.cambiar<Datos>(p.fat().datos(p.primer_dato("a")),
                          [](Datos& x) { x.poner(Datos::data, "hole"); });
       },
       "Espejo: el archivo /docs/a tiene contenidos distintos en EXT3 (4 caracteres) y en FAT "
       "(4)\n"},
      {"una carpeta solo en EXT3, con lo que tiene dentro",
       [](Poblado& p) {
         // The folder has a file inside it, yet a single line is expected: what hangs from a
         // folder missing on the other side is not reported again.
         Poblado::Lugar solo = p.carpeta(Poblado::kRaiz, "solo", true, false);
         p.archivo(solo, "dentro", "x", true, false);
       },
       "Espejo: la carpeta /solo esta en EXT3 y no en FAT\n"},
      {"un archivo solo en FAT",
       [](Poblado& p) { p.archivo(Poblado::kRaiz, "extra", "x", false, true); },
       "Espejo: el archivo /extra esta en FAT y no en EXT3\n"},
      {"una carpeta en EXT3 que es archivo en FAT",
       [](Poblado& p) {
         // The same name is made with one kind on each side, which must give one line about the
         // kind and not two about missing entries.
         p.carpeta(Poblado::kRaiz, "x", true, false);
         p.archivo(Poblado::kRaiz, "x", "x", false, true);
       },
       "Espejo: /x es una carpeta en EXT3 y un archivo en FAT\n"},
  };
  for (const Caso& c : casos) {
    Poblado p;
    c.cambiar(p);
    Resultado r = verificar(p.d);
    EXPECT_EQ(r.estado, kVerificacionConProblemas) << c.nombre;
    // The exact text also fixes the singular form of the closing line, used when the count is 1.
    EXPECT_EQ(r.salida, std::string(c.linea) + "Se encontro 1 problema en el disco dk\n")
        << c.nombre;
  }
}

TEST(VerificadorParticiones, DosCarpetasDeUnNombreEnUnNivelFATSeReportan) {
  Poblado p;
  // Both folders called x lie on level 2, one under docs and one under muchos. The names and
  // levels are legal taken one by one; it is the pair that makes the entries below ambiguous.
  Poblado::Lugar x = p.carpeta({p.inodo("docs"), 2, "docs"}, "x");
  p.carpeta({p.inodo("muchos"), 2, "muchos"}, "x");
  // On FAT, y records level 3 and parent "x", which fits either folder, so it belongs to both. On
  // EXT3 it is under /docs/x alone.
  p.archivo(x, "y", "contenido");
  Resultado r = verificar(p.d);
  EXPECT_EQ(r.estado, kVerificacionConProblemas);
  // The message is checked in three pieces because table record numbers stand between them.
  EXPECT_NE(r.salida.find("FAT: las carpetas /docs/x (tabla"), std::string::npos) << r.salida;
  EXPECT_NE(r.salida.find("y /muchos/x (tabla"), std::string::npos) << r.salida;
  EXPECT_NE(r.salida.find("se llaman igual en el nivel 2 y comparten sus entradas"),
            std::string::npos);
}

// Damage of any kind ends in a report, never in a crash or a hang: the sanitizers and
// the test's time limit watch over it.
TEST(VerificadorParticiones, BytesAlAzarEnLasRegionesSiempreTerminanEnUnInforme) {
  // The fixed seed makes a failing round repeatable on the next run.
  std::mt19937 azar(51493);
  Poblado base;
  const std::vector<unsigned char> sano = base.d.bytes();
  Ext3Layout e = base.ext3();
  FatLayout f = base.fat();
  // The regions where the structure lies: boot record, start of each file system up to 40 blocks
  // or 40 table records, first data records and first journal slots. Most of the image is free
  // space, so bytes spread evenly over it would seldom hit a pointer or a counter. The disk header
  // is left out, as damage there makes the disk impossible to verify.
  const std::pair<long long, long long> regiones[] = {
      {kOffsetMbr, Mbr::kTamano},
      {e.inicio, e.rel_bloques() + 40 * Bloque::kTamano},
      {f.inicio, f.rel_tablas() + 40 * Tabla::kTamano},
      {f.datos(1), 40 * Datos::kTamano},
      {e.log(1), 3 * Log::kTamano},
  };
  for (int vez = 0; vez < 60; ++vez) {
    // Starts each round from the sound bytes, so damage does not pile up and a round has at most
    // eight changed bytes.
    base.d.bytes() = sano;
    for (int i = 0; i < 8; ++i) {
      const auto& [inicio, largo] = regiones[azar() % std::size(regiones)];
      auto pos = static_cast<std::size_t>(inicio + static_cast<long long>(azar() % largo));
      // About half of the bytes are arbitrary and half are the digits 0 to 9. Digits keep text
      // fields readable as numbers with wrong values, which takes the damage past the parsing and
      // into the walks along chains and links.
      base.d.bytes()[pos] = azar() % 2 ? static_cast<unsigned char>(azar()) : '0' + azar() % 10;
    }
    Resultado r = verificar(base.d);
    // A sound verdict is accepted too, because a random byte can equal the one it replaces.
    EXPECT_TRUE(r.estado == kVerificacionConProblemas || r.estado == kVerificacionSana) << r.salida;
  }
}

// ---- The verdict and the lines handed over, which the command prints. ----

struct Hallazgos {
  // What the verifier itself hands over, before the command turns it into printed text.
  Verificacion v;
  std::vector<std::string> lineas;
};

// Calls verificar_disco directly, without the console. The callback receives a view, so each line
// is copied into a string that stays valid after the call returns.
Hallazgos hallar(DiscoPrueba& d, const std::string& nombre = "dk") {
  Hallazgos h;
  h.v = verificar_disco(nombre, d.entorno(),
                        [&h](std::string_view linea) { h.lineas.emplace_back(linea); });
  return h;
}

TEST(VerificadorVeredicto, CadaProblemaSeEntregaEnOrdenYElComandoLosImprimeAsiConSuCuenta) {
  Poblado p;
  // A file on FAT alone and a folder on EXT3 alone give at least two findings, enough to test
  // their order and the plural closing line.
  p.archivo(Poblado::kRaiz, "extra", "x", false, true);
  p.carpeta(Poblado::kRaiz, "solo", true, false);
  Hallazgos h = hallar(p.d);
  // This check has to come before the command runs below, as the command does print.
  EXPECT_EQ(p.d.salida(), "");  // the verifier itself prints nothing
  EXPECT_EQ(h.v.veredicto, Veredicto::kConProblemas);
  ASSERT_GE(h.lineas.size(), 2u);
  EXPECT_EQ(h.v.problemas, static_cast<long long>(h.lineas.size()));
  std::string esperada;
  for (const std::string& l : h.lineas) {
    // A line break inside a finding would make the printed lines differ in number from the count.
    EXPECT_EQ(l.find('\n'), std::string::npos) << l;
    esperada += l + "\n";
  }
  esperada += "Se encontraron " + std::to_string(h.lineas.size()) + " problemas en el disco dk\n";
  // The verifier does not change the disk, so a second run over it must give the same findings in
  // the same order, now printed by the command.
  EXPECT_EQ(verificar(p.d).salida, esperada);

  Poblado sano;
  h = hallar(sano.d);
  EXPECT_EQ(h.v.veredicto, Veredicto::kSano);
  EXPECT_EQ(h.v.problemas, 0);
  EXPECT_TRUE(h.lineas.empty());
}

// A record marked "2" (its change under way) is one finding naming the operation and the
// path as stored, on either journal and in either order, and nothing else is reported.
TEST(VerificadorVeredicto, UnRegistroDeUnCambioEnCursoEsUnHallazgoConSuOperacionYSuRuta) {
  // 5 + 630 + 5 = 640 characters, with a recognizable end: a path cut short anywhere would lose
  // "/fin/" and fail the comparison.
  const std::string larga = "dk://" + std::string(630, 'p') + "/fin/";
  struct Caso {
    const char* nombre;
    Orden orden;
    bool ext3;                       // the EXT3 journal's record, else the FAT one's
    // Slots follow the fixture's order: 32 is the file f24, 1, 3 and 7 are the folders docs, sub
    // and muchos, and 2 is the file a. That fixes the operation each expected line names.
    std::vector<long long> ranuras;  // the slots marked
    std::string path;                // written into the marked records
    // The full list of expected findings. In the case with unprintable bytes the line break, the
    // escape and both bytes of the accented letter each become a question mark; the backslash
    // between the last two in the literal keeps them and the slash from being read as a trigraph.
    std::vector<std::string> lineas;
  } casos[] = {
      {"EXT3 activa, su ultimo registro",
       Orden::kExt3Fat,
       true,
       {32},
       "dk://muchos/",
       {"cambio interrumpido: Crear archivo dk://muchos/"}},
      {"EXT3 activa, el ultimo registro del espejo FAT",
       Orden::kExt3Fat,
       false,
       {32},
       "dk://muchos/",
       {"cambio interrumpido: COPIA:Crear archivo dk://muchos/"}},
      {"FAT activa, su ultimo registro",
       Orden::kFatExt3,
       false,
       {32},
       "dk://muchos/",
       {"cambio interrumpido: Crear archivo dk://muchos/"}},
      {"FAT activa, el ultimo registro del espejo EXT3",
       Orden::kFatExt3,
       true,
       {32},
       "dk://muchos/",
       {"cambio interrumpido: COPIA:Crear archivo dk://muchos/"}},
      {"una ruta larga, entera",
       Orden::kExt3Fat,
       true,
       {1},
       larga,
       {"cambio interrumpido: Crear carpeta " + larga}},
      {"bytes que no se imprimen",
       Orden::kFatExt3,
       true,
       {2},
       "dk://a\nb\x1b[2J\xc3\xb1/",
       {"cambio interrumpido: COPIA:Crear archivo dk://a?b?[2J?\?/"}},
      {"dos registros, uno por hallazgo",
       Orden::kExt3Fat,
       false,
       {3, 7},
       "dk://docs/",
       {"cambio interrumpido: COPIA:Crear carpeta dk://docs/",
        "cambio interrumpido: COPIA:Crear carpeta dk://docs/"}},
  };
  for (const Caso& c : casos) {
    Poblado p(c.orden);
    for (long long k : c.ranuras) {
      // Changes the state and the path and leaves the counters alone. The exact comparison below
      // then also proves that a slot in state "2" counts as used: otherwise slot 3 would be
      // reported as a gap, or the journal's counters as wrong.
      p.cambiar<Log>(c.ext3 ? p.ext3().log(k) : p.fat().log(k), [&](Log& l) {
        l.poner(Log::estado, "2");
        l.poner(Log::path, c.path);
      });
    }
    Hallazgos h = hallar(p.d);
    EXPECT_EQ(h.v.veredicto, Veredicto::kConProblemas) << c.nombre;
    EXPECT_EQ(h.lineas, c.lineas) << c.nombre;
  }
}

// The space an image knows to be zeros is skipped (its pages of zeros told as holes, as a
// sparse file tells them): the findings are the very ones a scan of every byte gives,
// with views or with copies, wherever the damage lies against the holes' edges.
TEST(VerificadorVeredicto, UnaImagenConHuecosDaLosMismosHallazgos) {
  // The page size used to place damage on either side of an edge.
  constexpr long long kPagina = 4096;
  // The first page edge after `offset`.
  auto borde = [](long long offset) { return (offset / kPagina + 1) * kPagina; };
  struct Caso {
    const char* nombre;
    std::function<void(Poblado&)> romper;
  };
  std::vector<Caso> casos = {
      {"un disco sano", [](Poblado&) {}},
      {"el primer byte de una pagina de la bitacora EXT3",
       [&](Poblado& p) { p.byte(borde(p.ext3().log(100))) = 'x'; }},
      {"el ultimo byte antes de una pagina de la bitacora FAT",
       [&](Poblado& p) { p.byte(borde(p.fat().log(100)) - 1) = 1; }},
      {"el ultimo byte de cada bitacora",
       [](Poblado& p) {
         // The last byte of the last slot, where a scan that stops one byte or one page early
         // would miss it.
         p.byte(p.ext3().log(p.ext3().n) + kTamanoLog - 1) = 'x';
         p.byte(p.fat().log(p.fat().n) + kTamanoLog - 1) = 'x';
       }},
      {"un registro en uso lejos, tras ranuras libres",
       [](Poblado& p) {
         // Copies a used record to slot 700, with free slots from 33 to 699 before it, so skipping
         // empty space must not end the scan of the journal. The EXT3 side does the same at the
         // last slot, with the state "2" of a change under way.
         p.cambiar<Log>(p.fat().log(700), [&](Log& l) { l = leer<Log>(p.d, p.fat().log(1)); });
         p.cambiar<Log>(p.ext3().log(p.ext3().n), [&](Log& l) {
           l = leer<Log>(p.d, p.ext3().log(2));
           l.poner(Log::estado, "2");
         });
       }},
      {"el estado de una ranura libre que cruza el borde de una pagina", [&](Poblado& p) {
         // Finds the slot that contains the edge: if the edge falls inside slot 201, the distance
         // from slot 1 holds 200 whole slots, and adding 1 gives 201.
         long long k = (borde(p.ext3().log(200)) - p.ext3().log(1)) / kTamanoLog + 1;
         p.cambiar<Log>(p.ext3().log(k), [](Log& l) { l.poner(Log::estado, "0"); });
       }}};
  std::mt19937 azar(1238);
  for (int vez = 0; vez < 20; ++vez) {
    // Choices are drawn now but the image does not exist yet, so the pairs keep the journal and a
    // raw number, and the offset is worked out when the case runs. The lambda takes its own copy,
    // since this vector ends with the round.
    std::vector<std::pair<bool, long long>> bytes;
    for (int i = 0; i < 3; ++i) bytes.emplace_back(azar() % 2 == 0, azar());
    casos.push_back({"bytes al azar en las bitacoras", [bytes](Poblado& p) {
                       // Here azar is the stored number of the pair and hides the generator of the
                       // same name.
                       for (auto [ext3, azar] : bytes) {
                         long long inicio = ext3 ? p.ext3().log(1) : p.fat().log(1);
                         long long n = ext3 ? p.ext3().n : p.fat().n;
                         // The remainder keeps the offset inside the chosen journal, used and free
                         // slots alike. The value is a lowercase letter, never 0, so a page of
                         // zeros that it lands on stops being one.
                         p.byte(inicio + azar % (n * kTamanoLog)) = 'a' + azar % 26;
                       }
                     }});
  }
  for (const Caso& c : casos) {
    Poblado p;
    c.romper(p);
    // The reference result, taken before any switch is on. The three runs share one image, which
    // works because verifying does not write to it.
    Hallazgos todo = hallar(p.d);
    p.d.entorno().con_huecos = true;
    Hallazgos con_huecos = hallar(p.d);
    // con_huecos is still set, so the third run combines holes with copies instead of testing
    // copies alone.
    p.d.entorno().sin_vistas = true;
    Hallazgos sin_vistas = hallar(p.d);
    EXPECT_EQ(con_huecos.lineas, todo.lineas) << c.nombre;
    EXPECT_EQ(sin_vistas.lineas, todo.lineas) << c.nombre;
    EXPECT_EQ(con_huecos.v.veredicto, todo.v.veredicto) << c.nombre;
  }
}

TEST(VerificadorVeredicto, LoQueNoSePuedeVerificarTieneSuVeredictoSinLineasNiSalida) {
  struct Caso {
    const char* nombre;
    // Receives the reservation by reference so that a case can leave the disk held: the variable
    // lives in the loop below and keeps its hold while the verifier runs.
    std::function<void(DiscoPrueba&, Reserva&)> preparar;
    const char* disco;
    Veredicto veredicto;
    const char* motivo;  // nullptr: any non-empty reason; "" : none
  } casos[] = {
      {"un nombre no valido", [](DiscoPrueba&, Reserva&) {}, "a/b", Veredicto::kNombreNoValido, ""},
      {"un disco que no existe", [](DiscoPrueba&, Reserva&) {}, "dw", Veredicto::kNoExiste, ""},
      {"un disco retenido",
       [](DiscoPrueba& d, Reserva& r) { r = d.entorno().reservar(d.ctx().g.directorio); }, "dk",
       Veredicto::kEnUso, ""},
      {"mas corto que una cabecera", [](DiscoPrueba& d, Reserva&) { d.bytes().resize(40); }, "dk",
       Veredicto::kNoValido, "es mas corto que una cabecera de disco"},
      {"un fallo de lectura", [](DiscoPrueba& d, Reserva&) { d.entorno().fallar_lectura = 1; },
       "dk", Veredicto::kIlegible, nullptr},
  };
  for (const Caso& c : casos) {
    DiscoPrueba d(Orden::kNinguna);
    Reserva reserva;
    c.preparar(d, reserva);
    // Drops what the preparation may have printed, so that the empty output checked below speaks
    // for the verifier alone.
    d.salida();
    Hallazgos h = hallar(d, c.disco);
    EXPECT_EQ(d.salida(), "") << c.nombre;
    EXPECT_EQ(h.v.veredicto, c.veredicto) << c.nombre;
    // Not being able to verify is not a finding: the count stays at 0 and no line is handed over,
    // and callers must look at the verdict to tell this from a sound disk.
    EXPECT_EQ(h.v.problemas, 0) << c.nombre;
    EXPECT_TRUE(h.lineas.empty()) << c.nombre;
    if (c.motivo != nullptr) {
      EXPECT_EQ(h.v.motivo, c.motivo) << c.nombre;
    } else {
      EXPECT_FALSE(h.v.motivo.empty()) << c.nombre;
    }
  }
}

}  // namespace
}  // namespace tovarn::prueba
