// Mirrored changes: each one lands on both partitions with one journal record on each,
// or on neither.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "espejo/espejo.h"
#include "imagen/errores.h"
#include "menus/cambios.h"
#include "support/arbol_particiones.h"
#include "support/disco_prueba.h"
#include "support/ext3_acciones.h"
#include "support/fat_pasos_prueba.h"

namespace tovarn::prueba {
namespace {

// Where a change is asked, as both families receive it: the EXT3 inode (of the active
// partition or of the mirror), the FAT depth and parent name, and for a file view the
// file's first data record.
struct Lugar {
  long long inodo;
  // The depth of the entries inside the place, not of the place itself: the root's entries are at
  // 1, and those of a folder in the root are at 2 with that folder's name as `padre`.
  long long nivel;
  std::string padre;
  std::string ruta;
  // Only editar() reads it, so folder places leave it at -1.
  long long primer_bloque = -1;
};
const Lugar kRaiz{1, 1, "", "dk://"};

// Marks every slot of one journal as used, straight in the image.
void llenar_bitacora(DiscoPrueba& d, bool de_ext3) {
  // The superblock and boot records are changed as separate objects, so their bytes must be copied
  // back into the image. Without that copy the counters on the disk would still announce free
  // slots.
  Bytes& img = d.bytes();
  Ubicacion u = ubicacion(img);
  if (de_ext3) {
    Superbloque sb = superbloque(img);
    long long n = sb.numero(Superbloque::cantidad_logs);
    long long inicio = u.inicio_ext3() + sb.numero(Superbloque::inicio_bitacora);
    // Slots are 1238 bytes apart and the first byte of each is the mark, so slot 2 is marked at
    // inicio + 2476. The free count is then set to 0 so that marks and counter agree.
    for (long long k = 0; k < n; ++k) img[static_cast<std::size_t>(inicio + k * 1238)] = '1';
    sb.poner(Superbloque::logs_libres, 0);
    std::copy(sb.bytes.begin(), sb.bytes.end(), img.begin() + u.inicio_ext3());
  } else {
    Boot b = boot(img);
    // The journal's size is taken as the free plus the used tables. Only the counters change here:
    // the next free slot becomes n + 1, one past the last, and no slot is marked one by one.
    long long n = b.numero(Boot::tablas_libres) + b.numero(Boot::tablas_usadas);
    b.poner(Boot::siguiente_log_libre, n + 1);
    b.poner(Boot::logs_libres, 0);
    b.poner(Boot::logs_usados, n);
    std::copy(b.bytes.begin(), b.bytes.end(), img.begin() + u.inicio_fat());
  }
}

// Lets one test body run with either partition active. Each change method queues the typed
// answers, calls the EXT3 or the FAT dialogue according to the parameter, and returns what was
// printed since the last call. The tree and journal readers swap sides in the same way, so tests
// speak of active and mirror and not of file systems.
class Espejo : public ::testing::TestWithParam<Orden> {
 public:
  Espejo() : d(GetParam()) {}

  // The first name in the order is the active partition: kExt3Fat has EXT3 active and FAT as its
  // mirror.
  bool ext3_activa() const { return GetParam() == Orden::kExt3Fat; }

  // Both families get the same place, but in a different order: EXT3 takes its inode first, while
  // FAT takes its depth and parent name first and then the inode of the EXT3 mirror. `entrada`
  // must hold an answer for each prompt the dialogue reaches, or the read throws FinDeEntrada.
  std::string crear(const Lugar& l, std::string_view tipo, const std::string& entrada) {
    d.entrada(entrada);
    if (ext3_activa()) {
      EXT3crear_data(d.ctx(), tipo, l.inodo, l.nivel, l.padre, l.ruta, d.disco());
    } else {
      FATcrear_data(d.ctx(), tipo, l.nivel, l.padre, l.inodo, l.ruta, d.disco());
    }
    return d.salida();
  }
  std::string eliminar(const Lugar& l, std::string_view tipo, const std::string& entrada) {
    d.entrada(entrada);
    if (ext3_activa()) {
      EXT3eliminar_data(d.ctx(), tipo, l.inodo, l.nivel, l.padre, l.ruta, d.disco());
    } else {
      FATeliminar_data(d.ctx(), tipo, l.nivel, l.padre, l.inodo, l.ruta, d.disco());
    }
    return d.salida();
  }
  // `entrada` gives the old name and then the new one. A refused new name that pauses needs one
  // more line end.
  std::string renombrar(const Lugar& l, const std::string& entrada) {
    d.entrada(entrada);
    if (ext3_activa()) {
      EXT3renombrar_data(d.ctx(), l.inodo, l.nivel, l.padre, l.ruta, d.disco());
    } else {
      FATrenombrar_data(d.ctx(), l.nivel, l.padre, l.inodo, l.ruta, d.disco());
    }
    return d.salida();
  }
  // `l` is a file view: the file's inode, its FAT nivel + 1, its name, its first record.
  std::string editar(const Lugar& l, const std::string& entrada) {
    // The answer must start with a line end, because the content read drops one character before
    // taking the line: "\nadios\n" stores "adios". When a file is created, the line end after its
    // name plays that part.
    d.entrada(entrada);
    if (ext3_activa()) {
      EXT3editar_data(d.ctx(), l.inodo, l.nivel, l.padre, l.primer_bloque, l.ruta, d.disco());
    } else {
      FATeditar_data(d.ctx(), l.nivel, l.padre, l.inodo, l.primer_bloque, l.ruta, d.disco());
    }
    return d.salida();
  }

  Arbol activo() { return ext3_activa() ? arbol_ext3(d.bytes()) : arbol_fat(d.bytes()); }
  Arbol espejo() { return ext3_activa() ? arbol_fat(d.bytes()) : arbol_ext3(d.bytes()); }
  // Reduces the journal to the fields the tests compare: the operation, its folder flag, the path
  // and the content.
  std::vector<Registro> diario_activo() {
    return registros(ext3_activa() ? bitacora_ext3(d.bytes()) : bitacora_fat(d.bytes()));
  }
  std::vector<Registro> diario_espejo() {
    return registros(ext3_activa() ? bitacora_fat(d.bytes()) : bitacora_ext3(d.bytes()));
  }
  // The mirror's bytes, from its start to the end of the image.
  Bytes bytes_espejo() { return Bytes(d.bytes().begin() + d.inicio_raid(), d.bytes().end()); }

  // Every change that would journal on the full journal is refused whole.
  void comprobar_bitacora_llena(bool de_ext3) {
    // The file is made while the journal still has room, so that the rename, the edit and the
    // deletion below have something to work on. On a fresh disk it gets inode 2 and data record 1.
    crear(kRaiz, "file", "f\nhola\n");
    llenar_bitacora(d, de_ext3);
    // Taken after the journal was filled, so that the filling itself does not count as a change.
    Bytes antes = d.bytes();
    // The list is built before the loop body first runs, so the five changes are made one after
    // another. Each refusal must leave f in place for the next, and the single comparison after
    // the loop covers them together.
    for (const std::string& salida :
         {crear(kRaiz, "dir", "a\n"), crear(kRaiz, "file", "g\nx\n"), renombrar(kRaiz, "f\ng\n"),
          editar(Lugar{2, 2, "f", "dk://f", 1}, "\nx\n"), eliminar(kRaiz, "file", "f\n")}) {
      EXPECT_NE(salida.find("Error: la bitacora esta llena\n"), std::string::npos) << salida;
    }
    EXPECT_EQ(d.bytes(), antes);
    // Nothing found, nothing journaled: deleting an absent name is no change to refuse.
    EXPECT_EQ(eliminar(kRaiz, "file", "nada\n").find("la bitacora esta llena"), std::string::npos);
  }

  DiscoPrueba d;
};

std::string nombre_orden(const ::testing::TestParamInfo<Orden>& info) {
  return info.param == Orden::kExt3Fat ? "Ext3Activa" : "FatActiva";
}

// Takes one file and one folder through their whole life. Comparing the trees shows the contents
// match, and comparing the journals shows that each step left one record on each side, in the
// order made.
TEST_P(Espejo, CadaCambioQuedaEnAmbasParticionesConUnRegistroEnCadaBitacora) {
  crear(kRaiz, "dir", "docs\n");
  EXPECT_EQ(activo(), (Arbol{{"docs/", kCarpeta}}));
  crear(kRaiz, "file", "nota\nhola\n");
  renombrar(kRaiz, "nota\ncarta\n");
  // On a fresh disk carta is inode 3 (root 1, docs 2) and its FAT chain starts at 1.
  Lugar carta{3, 2, "carta", "dk://carta", 1};
  editar(carta, "\nadios\n");
  EXPECT_EQ(activo(), (Arbol{{"docs/", kCarpeta}, {"carta", "adios"}}));
  EXPECT_EQ(espejo(), activo());
  eliminar(kRaiz, "file", "carta\n");
  eliminar(kRaiz, "dir", "docs\n");
  EXPECT_EQ(activo(), Arbol{});
  EXPECT_EQ(espejo(), Arbol{});

  // The second field is 1 for a folder and 0 for a file. A rename or an edit is recorded under the
  // path of the file itself, a creation or a deletion under the path of the folder that holds it.
  std::vector<Registro> esperado{
      {"Crear carpeta", 1, "dk://", "Carpeta creada: docs"},
      {"Crear archivo", 0, "dk://", "Archivo creado: nota Contenido: hola"},
      {"Renombrar archivo", 0, "dk://nota", "nuevo nombre: carta"},
      {"Editar archivo", 0, "dk://carta", "nuevo texto: adios"},
      {"Eliminar archivo", 0, "dk://", "Archivo eliminado: carta"},
      {"Eliminar carpeta", 1, "dk://", "Carpeta eliminada: docs/"},
  };
  EXPECT_EQ(diario_activo(), esperado);
  // The loop rewrites `esperado` in place, so the active journal has to be compared before it. The
  // mirror's records differ only by the prefix on the operation.
  for (Registro& r : esperado) r.tipo = "COPIA:" + r.tipo;
  EXPECT_EQ(diario_espejo(), esperado);
}

TEST_P(Espejo, UnaCarpetaHijaSeCreaDentroDeSuCarpetaEnAmbasParticiones) {
  crear(kRaiz, "dir", "a\n");
  // On a fresh disk the root is inode 1 and folder a becomes inode 2. Its entries are at depth 2
  // with "a" as the parent name.
  crear(Lugar{2, 2, "a", "dk://a/"}, "file", "f\nhola\n");
  Arbol esperado{{"a/", kCarpeta}, {"a/f", "hola"}};
  EXPECT_EQ(activo(), esperado);
  EXPECT_EQ(espejo(), esperado);
  EXPECT_EQ(diario_espejo().back(),
            (Registro{"COPIA:Crear archivo", 0, "dk://a/", "Archivo creado: f Contenido: hola"}));
}

TEST_P(Espejo, LosDialogosImprimenSuBannerYSusMensajes) {
  std::string fs = ext3_activa() ? "EXT3" : "FAT";
  std::string banner = "\n**********************\nSistema de archivos " + fs + "\n";
  // These lines appear only when FAT is the mirror, and only in the first change, which is why the
  // later expectations leave them out.
  std::string login = ext3_activa() ? "\nInicio de sistema de archivos FAT...\nIniciando...\n" : "";
  EXPECT_EQ(crear(kRaiz, "dir", "a\n"), banner +
                                            "CREAR DIRECTORIO\n**********************\n"
                                            "Ingrese nombre de la carpeta:\nGuardando...\n" +
                                            login + "Se creo el directorio exitosamente\n");
  // The mirror's login is asked once per mount.
  EXPECT_EQ(
      crear(kRaiz, "file", "f\nhola\n"),
      banner +
          "CREAR ARCHIVO\n**********************\n"
          "Ingrese nombre del archivo:\nIngrese contenido:\nSe creo el archivo exitosamente\n");
  EXPECT_EQ(renombrar(kRaiz, "f\ng\n"), banner +
                                            "RENOMBRAR ARCHIVO\n**********************\n"
                                            "Ingrese nombre del archivo a renombrar:\n"
                                            "Ingrese nuevo nombre:\nRenombrando archivo...\n"
                                            "Se renombro el archivo correctamente\n");
  // Folder a took inode 2, so the file is inode 3. Its chain still starts at record 1, because the
  // folder used no data record.
  EXPECT_EQ(editar(Lugar{3, 2, "g", "dk://g", 1}, "\nchau\n"),
            "\n**********************\nEDITANDO ARCHIVO\n**********************\n"
            "Ingrese nuevo contenido:\nArchivo editado correctamente\n");
  EXPECT_EQ(eliminar(kRaiz, "file", "g\n"), banner +
                                                "ELIMINAR ARCHIVO\n**********************\n"
                                                "Ingrese nombre del archivo a eliminar:\n"
                                                "Eliminando archivo...\ng .. eliminado\n"
                                                "Se elimino el archivo correctamente\n");
  EXPECT_EQ(eliminar(kRaiz, "dir", "a\n"), banner +
                                               "ELIMINAR DIRECTORIO\n**********************\n"
                                               "Ingrese nombre de la carpeta a eliminar:\n"
                                               "Eliminando directorio...\na/ .. eliminado\n"
                                               "Se elimino la carpeta correctamente\n");
}

// The type is judged after the banner and before any question, so the queued answer goes unused
// and the image stays the same.
TEST_P(Espejo, UnTipoDesconocidoTerminaTrasElBanner) {
  Bytes antes = d.bytes();
  EXPECT_EQ(crear(kRaiz, "otro", "a\n").find("Ingrese"), std::string::npos);
  EXPECT_EQ(eliminar(kRaiz, "otro", "a\n").find("Ingrese"), std::string::npos);
  EXPECT_EQ(d.bytes(), antes);
}

TEST_P(Espejo, UnNombreNoValidoTerminaSinCambiosNiRegistros) {
  crear(kRaiz, "file", "f\nhola\n");
  // One byte over the limit of 51. The next test covers the limit itself.
  const std::string largo(52, 'n');
  struct Caso {
    const char* que;
    std::string entrada;
  };
  // The position in this list decides which dialogue gets the answers, so a new case must go into
  // its group and the bounds in the loop must move with it. Some literals are split in two because
  // a hex escape takes in as many hex digits as follow: "\x7fb" would be read as one escape.
  const std::vector<Caso> casos{
      {"crear carpeta larga", largo + "\n"},
      {"crear carpeta con barra", "a/b\n"},
      {"crear carpeta con byte 127",
       "a\x7f"
       "b\n"},
      {"crear carpeta que borra la pantalla", "\x1b[2J\n"},
      {"crear archivo largo", largo + "\nhola\n"},
      {"crear archivo con control C1",
       "a\xc2\x9b"
       "2J\nhola\n"},
      {"eliminar carpeta con barra", "a/b\n"},
      {"eliminar archivo largo", largo + "\n"},
      {"renombrar con viejo largo", largo + "\ng\n"},
      {"renombrar con nuevo con barra", "f\ng/h\n"},
      {"renombrar con nuevo que retitula la ventana", "f\n\x1b]0;t\x07\n"},
  };
  Bytes antes = d.bytes();
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const Caso& c = casos[i];
    // Cases 0 to 3 create a folder, 4 and 5 create a file, 6 deletes a folder, 7 deletes a file,
    // and the rest rename.
    std::string salida = i < 4   ? crear(kRaiz, "dir", c.entrada)
                         : i < 6 ? crear(kRaiz, "file", c.entrada)
                         : i < 7 ? eliminar(kRaiz, "dir", c.entrada)
                         : i < 8 ? eliminar(kRaiz, "file", c.entrada)
                                 : renombrar(kRaiz, c.entrada);
    EXPECT_NE(salida.find("Nombre no valido (1 a 51 caracteres, sin '/')\n"), std::string::npos)
        << c.que;
    // Checked right after it is read: nothing else is asked.
    std::string tras = salida.substr(salida.find("Nombre no valido"));
    EXPECT_EQ(tras, "Nombre no valido (1 a 51 caracteres, sin '/')\n") << c.que;
    EXPECT_EQ(d.bytes(), antes) << c.que;
  }
}

TEST_P(Espejo, UnNombreDe51BytesSeAcepta) {
  const std::string nombre(51, 'n');
  crear(kRaiz, "dir", nombre + "\n");
  EXPECT_EQ(activo(), (Arbol{{nombre + "/", kCarpeta}}));
  EXPECT_EQ(espejo(), activo());
}

TEST_P(Espejo, UnNombreEnUsoPausaYNoCambiaNada) {
  crear(kRaiz, "dir", "a\n");
  Bytes antes = d.bytes();
  // The second line end feeds the pause, which reads the end of the answer and one more character.
  // The names "." and ".." count as taken in any folder, so they are refused like an existing one.
  for (const char* entrada : {"a\n\n", ".\n\n", "..\n\n"}) {
    std::string salida = crear(kRaiz, "file", entrada);
    EXPECT_NE(
        salida.find("*********\nEl nombre ya esta en uso!\n*********\nEnter para continuar\n"),
        std::string::npos)
        << entrada;
    // The name is checked before the content is asked for. Had the dialogue gone on, it would have
    // taken the pause's line end as part of an answer.
    EXPECT_EQ(salida.find("Ingrese contenido:"), std::string::npos);
    EXPECT_EQ(d.bytes(), antes);
  }
  crear(kRaiz, "file", "f\nx\n");
  antes = d.bytes();
  EXPECT_NE(renombrar(kRaiz, "f\na\n\n").find("El nombre ya esta en uso!"), std::string::npos);
  EXPECT_EQ(d.bytes(), antes);
}

TEST_P(Espejo, UnNombreDeDosPalabrasTomaLaSegundaComoContenido) {
  // The name read stops at the blank and leaves it. The content read then drops that blank as its
  // one extra character and takes "extra", so no second line is needed.
  crear(kRaiz, "file", "nota extra\n");
  EXPECT_EQ(activo(), (Arbol{{"nota", "extra"}}));
  crear(kRaiz, "file", "vacia\n\n");
  EXPECT_EQ(activo(), (Arbol{{"nota", "extra"}, {"vacia", ""}}));
  EXPECT_EQ(espejo(), activo());
  // Empty content still leaves the blank after the colon in the record.
  EXPECT_EQ(diario_activo().back().contenido, "Archivo creado: vacia Contenido: ");
}

TEST_P(Espejo, UnNombreAusenteSeInformaUnaVezYNoDejaRegistro) {
  crear(kRaiz, "dir", "a\n");
  for (const char* nombre : {"b", ".", ".."}) {
    std::string salida = eliminar(kRaiz, "dir", std::string(nombre) + "\n");
    std::string mensaje = "Directorio no existe\n";
    ASSERT_NE(salida.find(mensaje), std::string::npos) << nombre;
    // Searches again from one position past the first match, which shows that the message was
    // printed only once although two partitions are involved.
    EXPECT_EQ(salida.find(mensaje, salida.find(mensaje) + 1), std::string::npos) << nombre;
    EXPECT_NE(eliminar(kRaiz, "file", std::string(nombre) + "\n").find("Archivo no existe\n"),
              std::string::npos);
    EXPECT_NE(renombrar(kRaiz, std::string(nombre) + "\nz\n").find("Archivo no existe\n"),
              std::string::npos);
  }
  EXPECT_EQ(activo(), (Arbol{{"a/", kCarpeta}}));
  EXPECT_EQ(espejo(), activo());
  // The one record on each side is the creation of folder a. The failed deletions and renames
  // added none.
  EXPECT_EQ(diario_activo().size(), 1u);
  EXPECT_EQ(diario_espejo().size(), 1u);
}

// A FAT entry names its parent by name and depth, not by a unique number. With x inside both p and
// q, the contents of the two would both be filed at depth 3 under "x" and could not be told apart.
TEST_P(Espejo, UnaCarpetaDeNombreRepetidoEnElMismoNivelFatSeRechaza) {
  crear(kRaiz, "dir", "p\n");
  crear(kRaiz, "dir", "q\n");
  crear(Lugar{2, 2, "p", "dk://p/"}, "dir", "x\n");
  Bytes antes = d.bytes();
  // The inodes follow the order of creation: the root is 1, p is 2 and q is 3.
  Lugar q{3, 2, "q", "dk://q/"};
  EXPECT_NE(crear(q, "dir", "x\n")
                .find("¡Alerta RAID!\nYa existe una carpeta con ese nombre en el mismo nivel del "
                      "sistema FAT\n"),
            std::string::npos);
  EXPECT_EQ(d.bytes(), antes);
  // A file of that name is no folder: it files nothing under its name.
  crear(q, "file", "x\nhola\n");
  EXPECT_EQ(activo(),
            (Arbol{{"p/", kCarpeta}, {"p/x/", kCarpeta}, {"q/", kCarpeta}, {"q/x", "hola"}}));
  EXPECT_EQ(espejo(), activo());
}

// The depth is checked before the content is asked for, and with either partition active, since
// the FAT side limits both.
TEST_P(Espejo, UnaProfundidadFatDe1000SeRechaza) {
  Bytes antes = d.bytes();
  Lugar hondo{1, 1000, "z", "dk://"};
  EXPECT_NE(crear(hondo, "dir", "a\n").find("Error: profundidad maxima alcanzada\n"),
            std::string::npos);
  std::string salida = crear(hondo, "file", "a\nhola\n");
  EXPECT_NE(salida.find("Error: profundidad maxima alcanzada\n"), std::string::npos);
  EXPECT_EQ(salida.find("Ingrese contenido:"), std::string::npos);
  EXPECT_EQ(d.bytes(), antes);
}

TEST_P(Espejo, LaProfundidadFat999SeAcepta) {
  // With EXT3 active the FAT mirror needs the folder z at depth 998 to copy into.
  if (ext3_activa()) fat_crear_carpeta(d.ctx(), d.disco(), Lado::kEspejo, "z", 998, "y");
  crear(Lugar{1, 999, "z", "dk://"}, "dir", "a\n");
  // With EXT3 active the setup above already used table 1 for folder z, so the new folder is in
  // table 2. With FAT active there was no setup and it is in table 1.
  Tabla t = tabla_fat(d.bytes(), ext3_activa() ? 2 : 1);
  EXPECT_EQ(t.texto(Tabla::nombre), "a");
  EXPECT_EQ(t.numero(Tabla::nivel), 999);
  EXPECT_EQ(t.texto(Tabla::padre), "z");
}

// Fills the partitions with large files until the smaller one runs out of room.
TEST_P(Espejo, SinEspacioNadaSeHaceEnNingunaParticion) {
  const std::string contenido(5000, 'c');
  std::string salida;
  int creados = 0;
  // The bound of 40 keeps the loop finite if the refusal does not come. The check after it
  // requires fewer than 40 files, so reaching the bound fails the test.
  for (; creados < 40; ++creados) {
    Bytes antes = d.bytes();
    salida = crear(kRaiz, "file", "f" + std::to_string(creados) + "\n" + contenido + "\n");
    if (salida.find("Error: no hay espacio suficiente en la particion\n") != std::string::npos) {
      EXPECT_EQ(d.bytes(), antes);
      break;
    }
  }
  EXPECT_GT(creados, 0);
  EXPECT_LT(creados, 40);
  // The refused file must be missing from both trees and both journals, so each of them holds
  // exactly the files made before the refusal.
  EXPECT_EQ(activo().size(), static_cast<std::size_t>(creados));
  EXPECT_EQ(espejo(), activo());
  EXPECT_EQ(diario_activo().size(), static_cast<std::size_t>(creados));
  EXPECT_EQ(diario_espejo().size(), static_cast<std::size_t>(creados));
  // A small file still fits; an edit that would grow one past the room does not.
  crear(kRaiz, "file", "chico\nhola\n");
  EXPECT_EQ(espejo(), activo());
  Bytes antes = d.bytes();
  // The first file made on the fresh disk: inode 2, with its chain starting at record 1.
  Lugar f0{2, 2, "f0", "dk://f0", 1};
  EXPECT_NE(editar(f0, "\n" + std::string(20000, 'e') + "\n")
                .find("Error: no hay espacio suficiente en la particion\n"),
            std::string::npos);
  EXPECT_EQ(d.bytes(), antes);
  // An edit counts what the old content gives back.
  editar(f0, "\n" + std::string(5000, 'e') + "\n");
  EXPECT_EQ(activo().at("f0"), std::string(5000, 'e'));
  EXPECT_EQ(espejo(), activo());
}

TEST_P(Espejo, UnaBitacoraActivaLlenaImpideElCambioEnAmbasParticiones) {
  // The argument says whether the EXT3 journal is the one to fill. Passing ext3_activa() fills the
  // active side's journal, and the next test passes its opposite to fill the mirror's.
  comprobar_bitacora_llena(ext3_activa());
}

TEST_P(Espejo, UnaBitacoraEspejoLlenaImpideElCambioEnAmbasParticiones) {
  comprobar_bitacora_llena(!ext3_activa());
}

TEST_P(Espejo, LaFaltaDeEspacioSeInformaAntesQueLaBitacoraLlena) {
  // Both reasons to refuse hold at once here: the journal is full and the content of 200000 bytes
  // does not fit. Only the lack of space may be reported.
  llenar_bitacora(d, ext3_activa());
  std::string salida = crear(kRaiz, "file", "f\n" + std::string(200000, 'c') + "\n");
  EXPECT_NE(salida.find("Error: no hay espacio suficiente en la particion\n"), std::string::npos);
  EXPECT_EQ(salida.find("bitacora"), std::string::npos);
}

TEST_P(Espejo, UnLugarSinEspejoCambiaSoloLaParticionActiva) {
  // Only the key that leads to the mirror is replaced. A FAT mirror is found by the parent name
  // and an EXT3 mirror by the inode, while the key of the active side goes on pointing at the
  // root.
  Lugar sin_espejo{ext3_activa() ? 1 : kInodoSinEspejo, 1,
                   ext3_activa() ? std::string(kPadreSinEspejo) : "", "dk://"};
  Bytes espejo_antes = bytes_espejo();
  std::string salida = crear(sin_espejo, "dir", "a\n");
  crear(sin_espejo, "file", "f\nhola\n");
  renombrar(sin_espejo, "f\ng\n");
  eliminar(sin_espejo, "dir", "a\n");
  EXPECT_EQ(activo(), (Arbol{{"g", "hola"}}));
  EXPECT_EQ(bytes_espejo(), espejo_antes);
  EXPECT_EQ(diario_activo().size(), 4u);
  EXPECT_TRUE(diario_espejo().empty());
  // The mirror's login runs even though this place has nothing to change there.
  if (ext3_activa()) {
    EXPECT_NE(salida.find("Inicio de sistema de archivos FAT..."), std::string::npos);
  }
}

TEST_P(Espejo, UnEspejoQueNoTieneElArchivoNoCambiaNiRegistraCopia) {
  crear(kRaiz, "file", "f\nhola\n");
  crear(kRaiz, "file", "g\nhola\n");
  // The mirror loses f behind the program's back.
  if (ext3_activa()) {
    fat_eliminar(d.ctx(), d.disco(), Lado::kEspejo, "f", 1, "", false, "dk://");
  } else {
    ext3_eliminar(d.ctx(), d.disco(), Lado::kEspejo, 1, "file", "f", "dk://");
  }
  // Counted after the file was taken from the mirror, so that a record left by that deletion is
  // not charged to the changes that follow.
  std::size_t copias = diario_espejo().size();
  Bytes espejo_antes = bytes_espejo();
  // The edit, the rename and the deletion follow one file through its names on the active side.
  // The mirror has no such file at any of the three steps, so its bytes must not move, journal
  // included.
  editar(Lugar{2, 2, "f", "dk://f", 1}, "\nnuevo\n");
  renombrar(kRaiz, "f\nh\n");
  eliminar(kRaiz, "file", "h\n");
  EXPECT_EQ(bytes_espejo(), espejo_antes);
  EXPECT_EQ(diario_espejo().size(), copias);
  EXPECT_EQ(activo(), (Arbol{{"g", "hola"}}));
}

// The changes whose order of writes is checked, each made on a disk holding the folder a
// with the file a/x, the file f at the root, and the file m that only the mirror still
// holds: the twelve changes with both sides, then one with the active side only (a place
// with no mirror) and one with the mirror's side only (an entry the active lacks).
struct CambioDetenido {
  const char* que;
  const char* tipo;  // the operation's plain name in the journal
  // Receives the fixture, so the same entry works with either partition active.
  std::function<void(Espejo&)> hacer;
};

// Where f (inode 4 after a and a/x) is seen: its file view.
Lugar vista_de_f(const Bytes& img) {
  // Table 3 is f, made after a and a/x. Its first record is read from the image and not written as
  // a constant, because the content of a/x comes before it in the data area.
  return Lugar{4, 2, "f", "dk://f", tabla_fat(img, 3).numero(Tabla::primer_bloque)};
}

// The first six entries change both sides, which over the two orders gives the twelve changes.
// `tipo` must match the text in the journal, because estado_nuevo() compares it, and the mirror's
// copy adds its prefix.
const CambioDetenido kCambiosDetenidos[] = {
    {"crear carpeta", "Crear carpeta", [](Espejo& e) { e.crear(kRaiz, "dir", "b\n"); }},
    {"crear archivo", "Crear archivo",
     [](Espejo& e) { e.crear(kRaiz, "file", "g\n" + std::string(300, 'g') + "\n"); }},
    {"eliminar carpeta", "Eliminar carpeta", [](Espejo& e) { e.eliminar(kRaiz, "dir", "a\n"); }},
    {"eliminar archivo", "Eliminar archivo", [](Espejo& e) { e.eliminar(kRaiz, "file", "f\n"); }},
    {"renombrar archivo", "Renombrar archivo", [](Espejo& e) { e.renombrar(kRaiz, "f\nh\n"); }},
    {"editar archivo", "Editar archivo",
     [](Espejo& e) { e.editar(vista_de_f(e.d.bytes()), "\n" + std::string(400, 'e') + "\n"); }},
    {"crear archivo sin espejo", "Crear archivo",
     [](Espejo& e) {
       Lugar sin_espejo{e.ext3_activa() ? 1 : kInodoSinEspejo, 1,
                        e.ext3_activa() ? std::string(kPadreSinEspejo) : "", "dk://"};
       e.crear(sin_espejo, "file", "s\n" + std::string(200, 's') + "\n");
     }},
    {"eliminar archivo que solo tiene el espejo", "Eliminar archivo",
     [](Espejo& e) { e.eliminar(kRaiz, "file", "m\n"); }},
};

// The `estado` of the record `tipo` that a journal gained over the `antes` records it
// had; "" when it gained none.
std::string estado_nuevo(const std::vector<Log>& diario, std::size_t antes,
                         const std::string& tipo) {
  // A change here may add at most one record to each journal, so the new one has to be the last.
  // The empty result lets the caller tell "nothing journaled" from state "2", under way, and "1",
  // done.
  if (diario.size() <= antes) return "";
  EXPECT_EQ(diario.size(), antes + 1);
  EXPECT_EQ(diario.back().texto(Log::tipo_operacion), tipo);
  return std::string(diario.back().texto(Log::estado));
}

// Whether a journal's records marked under way are at most one, its last.
bool marcado_solo_el_ultimo(const std::vector<Log>& diario) {
  // Comparing i + 1 with the size avoids subtracting from an unsigned zero, so an empty journal
  // passes. The last record may have any state; those before it must be done.
  for (std::size_t i = 0; i + 1 < diario.size(); ++i) {
    if (diario[i].texto(Log::estado) != "1") return false;
  }
  return true;
}

// A change stopped after any of its writes (that write whole, torn in half, or not made
// at all) reads from its journals: while the active record is not done the mirror is as
// it was, and a side with no record at all is too; a done record means its side holds
// the change whole. A completed change leaves the records of both sides done.
TEST_P(Espejo, UnCambioDetenidoEnCualquierEscrituraSeLeeEnSusBitacoras) {
  // Builds the disk described above. The file m is created on both sides and then removed from the
  // active one alone, which leaves the entry that only the mirror holds.
  crear(kRaiz, "dir", "a\n");
  crear(Lugar{2, 2, "a", "dk://a/"}, "file", "x\n" + std::string(150, 'x') + "\n");
  crear(kRaiz, "file", "f\nhola\n");
  crear(kRaiz, "file", "m\nsolo\n");
  if (ext3_activa()) {
    ext3_eliminar(d.ctx(), d.disco(), Lado::kActiva, 1, "file", "m", "dk://");
  } else {
    fat_eliminar(d.ctx(), d.disco(), Lado::kActiva, "m", 1, "", false, "dk://");
  }
  // Each run below starts from this copy, so that the number of writes and the trees reached are
  // the same each time a change is repeated.
  const Bytes inicial = d.bytes();
  const Arbol activo_antes = activo();
  const Arbol espejo_antes = espejo();
  const std::size_t registros_activo = diario_activo().size();
  const std::size_t registros_espejo = diario_espejo().size();
  auto diario = [&](bool de_activo) {
    // Equal flags select EXT3: the active side when EXT3 is active, or the mirror when FAT is
    // active. Different flags select FAT.
    return (de_activo == ext3_activa()) ? bitacora_ext3(d.bytes()) : bitacora_fat(d.bytes());
  };

  for (const CambioDetenido& c : kCambiosDetenidos) {
    const std::string copia = std::string("COPIA:") + c.tipo;
    d.bytes() = inicial;
    // The counter runs on across the test, so the writes of one change are a difference. This
    // first, uninterrupted run gives the number of stopping points and the final trees that the
    // stopped runs are compared with.
    const long long desde = d.entorno().escrituras;
    c.hacer(*this);
    const long long escrituras = d.entorno().escrituras - desde;
    const Arbol activo_despues = activo();
    const Arbol espejo_despues = espejo();
    const std::string hecho_activo = estado_nuevo(diario(true), registros_activo, c.tipo);
    const std::string hecho_espejo = estado_nuevo(diario(false), registros_espejo, copia);
    // Which sides take part is learnt from the journals of the completed run, not from the table.
    // At least one must, and a side's tree must have changed exactly when it gained a record.
    const bool lado_activo = !hecho_activo.empty();
    const bool lado_espejo = !hecho_espejo.empty();
    EXPECT_TRUE(lado_activo || lado_espejo) << c.que;
    if (lado_activo) {
      EXPECT_EQ(hecho_activo, "1") << c.que;
    }
    if (lado_espejo) {
      EXPECT_EQ(hecho_espejo, "1") << c.que;
    }
    EXPECT_EQ(activo_despues != activo_antes, lado_activo) << c.que;
    EXPECT_EQ(espejo_despues != espejo_antes, lado_espejo) << c.que;

    // A write that fails is either saved in part or not saved at all. The second mode also covers
    // a stop right after a whole write: failing write k without saving it leaves the disk as write
    // k - 1 left it.
    for (bool sin_guardar : {false, true}) {
      for (long long k = 1; k <= escrituras; ++k) {
        const std::string donde = std::string(c.que) + ", escritura " + std::to_string(k) +
                                  (sin_guardar ? " sin guardar" : " partida");
        // The image must be restored before the failure is armed, because the previous round left
        // it half changed.
        d.bytes() = inicial;
        d.entorno().fallar_escritura = k;
        d.entorno().fallar_sin_guardar = sin_guardar;
        EXPECT_THROW(c.hacer(*this), DiscoDanado) << donde;
        // Disarmed at once, so that the failure does not reach the next round. The output of the
        // cut run is then dropped, so it does not mix with that of a later change.
        d.entorno().fallar_escritura = 0;
        d.entorno().fallar_sin_guardar = false;
        d.salida();
        EXPECT_TRUE(marcado_solo_el_ultimo(diario(true))) << donde;
        EXPECT_TRUE(marcado_solo_el_ultimo(diario(false))) << donde;
        const std::string en_activo = estado_nuevo(diario(true), registros_activo, c.tipo);
        const std::string en_espejo = estado_nuevo(diario(false), registros_espejo, copia);
        if (!lado_activo) {
          EXPECT_EQ(activo(), activo_antes) << donde;
        }
        if (!lado_espejo) {
          EXPECT_EQ(espejo(), espejo_antes) << donde;
        }
        // The mirror is touched only once the active side is done (or has none) and the
        // mirror's own record is there.
        if ((lado_activo && en_activo != "1") || en_espejo.empty()) {
          EXPECT_EQ(espejo(), espejo_antes) << donde;
          EXPECT_NE(en_espejo, "1") << donde;
        }
        if (en_activo.empty()) {
          EXPECT_EQ(activo(), activo_antes) << donde;
        }
        // Done is a promise about the whole side, so its tree must equal the one from the
        // uninterrupted run. With state "2" the active tree may be partly changed, and nothing is
        // required of it here.
        if (en_activo == "1") {
          EXPECT_EQ(activo(), activo_despues) << donde;
        }
        if (en_espejo == "1") {
          EXPECT_EQ(espejo(), espejo_despues) << donde;
        }
      }
    }
  }
}

// A rename in a folder holding two file lines of the old name journals one record per
// line renamed; stopped anywhere, the journal's only marked record is its last.
TEST(EspejoDetenido, UnRenombreDeVariasLineasSoloDejaMarcadoSuUltimoRegistro) {
  // FAT is active so that the mirror is EXT3, where the setup below can add a second line with the
  // same name to one folder.
  DiscoPrueba d(Orden::kFatExt3);
  d.entrada("f\nhola\n");
  FATcrear_data(d.ctx(), "file", 1, "", 1, "dk://", d.disco());
  // The mirror's root gains a second line f behind the program's back.
  ext3_crear_archivo(d.ctx(), d.disco(), Lado::kEspejo, 1, "f", "otra");
  d.salida();
  const Bytes inicial = d.bytes();
  // Counted after the setup, so the records it left in the mirror's journal are not taken for
  // those of the rename.
  const std::size_t antes = bitacora_ext3(inicial).size();
  auto renombrar = [&] {
    d.entrada("f\nh\n");
    FATrenombrar_data(d.ctx(), 1, "", 1, "dk://", d.disco());
  };
  const long long desde = d.entorno().escrituras;
  renombrar();
  d.salida();
  const long long escrituras = d.entorno().escrituras - desde;
  const std::vector<Log> copias = bitacora_ext3(d.bytes());
  // One answer from the user gives two mirror records, one for each line named f. That is why this
  // case cannot use estado_nuevo(), which expects one.
  ASSERT_EQ(copias.size(), antes + 2);
  int marcados = 0;
  for (std::size_t i = antes; i < copias.size(); ++i) {
    EXPECT_EQ(copias[i].texto(Log::tipo_operacion), "COPIA:Renombrar archivo");
    EXPECT_EQ(copias[i].texto(Log::estado), "1");
  }
  for (bool sin_guardar : {false, true}) {
    for (long long k = 1; k <= escrituras; ++k) {
      d.bytes() = inicial;
      d.entorno().fallar_escritura = k;
      d.entorno().fallar_sin_guardar = sin_guardar;
      EXPECT_THROW(renombrar(), DiscoDanado) << k;
      d.entorno().fallar_escritura = 0;
      d.entorno().fallar_sin_guardar = false;
      d.salida();
      const std::vector<Log> diario = bitacora_ext3(d.bytes());
      EXPECT_TRUE(marcado_solo_el_ultimo(diario)) << k;
      EXPECT_TRUE(marcado_solo_el_ultimo(bitacora_fat(d.bytes()))) << k;
      // Counts the stops that catch a mirror record still at "2". Without at least one, the checks
      // above could pass without having met the state they are about.
      if (diario.size() > antes && diario.back().texto(Log::estado) == "2") ++marcados;
    }
  }
  // Some stops fall while the mirror's side is under way.
  EXPECT_GT(marcados, 0);
}

// Each test of the fixture runs twice, once with each partition active.
INSTANTIATE_TEST_SUITE_P(AmbasFamilias, Espejo, ::testing::Values(Orden::kExt3Fat, Orden::kFatExt3),
                         nombre_orden);

TEST(EspejoProtegido, ElLoginDelEspejoSeRepiteHastaAcertarYSeHaceUnaVez) {
  DiscoPrueba d(Orden::kExt3Fat, 4, "1\nana\nclave\n");
  // The first answer names the folder. The next two fail the login, "2" answers the question that
  // follows, and the last two pass it.
  d.entrada("a\nana\nmal\n2\nana\nclave\n");
  EXT3crear_data(d.ctx(), "dir", 1, 1, "", "dk://", d.disco());
  std::string salida = d.salida();
  // The positions prove the order: the saving line, the failed attempt, the accepted one, and the
  // success line only after that.
  std::size_t guardando = salida.find("Guardando...\n");
  std::size_t mal = salida.find("Password incorrecto\nProbar de nuevo?\n1. Si\n2. No\n");
  std::size_t bien = salida.find("Autentificado correctamente\nIniciando...\n");
  std::size_t fin = salida.find("Se creo el directorio exitosamente\n");
  ASSERT_NE(guardando, std::string::npos);
  ASSERT_NE(mal, std::string::npos);
  ASSERT_NE(bien, std::string::npos);
  EXPECT_LT(guardando, mal);
  EXPECT_LT(mal, bien);
  EXPECT_LT(bien, fin);
  EXPECT_EQ(d.ctx().g.login, 1);
  EXPECT_EQ(arbol_fat(d.bytes()), (Arbol{{"a/", kCarpeta}}));

  // Only the name is queued. If the login were asked again the input would run out and the call
  // would throw.
  d.entrada("b\n");
  EXT3crear_data(d.ctx(), "dir", 1, 1, "", "dk://", d.disco());
  EXPECT_EQ(d.salida().find("Escriba nombre de usuario:"), std::string::npos);
  EXPECT_EQ(arbol_fat(d.bytes()), arbol_ext3(d.bytes()));
}

// Handed to the disk when it is made, so that the mirror asks for a login. An unprotected disk is
// made without it.
constexpr const char* kProteccion = "1\nana\nclave\n";

// Fills an EXT3-active disk with what every change below works on: file f (inode 2, FAT
// chain from record 1) and folder c with a file and a folder inside, `credenciales`
// answering the mirror's login. The mount that made them then ends, so the next change
// logs in to the mirror again.
void poblar_para_los_cambios(DiscoPrueba& d, const std::string& credenciales) {
  // The login comes after the dialogue's own questions, so its answers go last. With an
  // unprotected mirror they are empty. Later calls in the same mount need none, since the login is
  // already done.
  d.entrada("f\nhola\n" + credenciales);
  EXT3crear_data(d.ctx(), "file", 1, 1, "", "dk://", d.disco());
  d.entrada("c\n");
  EXT3crear_data(d.ctx(), "dir", 1, 1, "", "dk://", d.disco());
  // Folder c is the second entry made, after f, so it is inode 3. Its contents are at depth 2
  // under the name "c".
  const Lugar c{3, 2, "c", "dk://c/"};
  d.entrada("g\nadentro\n");
  EXT3crear_data(d.ctx(), "file", c.inodo, c.nivel, c.padre, c.ruta, d.disco());
  d.entrada("h\n");
  EXT3crear_data(d.ctx(), "dir", c.inodo, c.nivel, c.padre, c.ruta, d.disco());
  d.salida();
  d.ctx().g.login = 0;
}

TEST(EspejoProtegidoFinDeEntrada, UnCambioCortadoEnElLoginNoTocaNingunaParticion) {
  struct Caso {
    const char* que;
    std::string entrada;  // the change's own answers: the input then ends at the login
    void (*cambio)(DiscoPrueba& d);
  };
  // Each case answers the dialogue completely and stops there. The edit works on the file view of
  // f, so it starts with a line end and passes inode 2 and record 1.
  const std::vector<Caso> casos{
      {"crear carpeta", "x\n",
       [](DiscoPrueba& d) { EXT3crear_data(d.ctx(), "dir", 1, 1, "", "dk://", d.disco()); }},
      {"crear archivo", "x\nhola\n",
       [](DiscoPrueba& d) { EXT3crear_data(d.ctx(), "file", 1, 1, "", "dk://", d.disco()); }},
      {"eliminar archivo", "f\n",
       [](DiscoPrueba& d) { EXT3eliminar_data(d.ctx(), "file", 1, 1, "", "dk://", d.disco()); }},
      {"eliminar carpeta con contenido", "c\n",
       [](DiscoPrueba& d) { EXT3eliminar_data(d.ctx(), "dir", 1, 1, "", "dk://", d.disco()); }},
      {"renombrar", "f\nz\n",
       [](DiscoPrueba& d) { EXT3renombrar_data(d.ctx(), 1, 1, "", "dk://", d.disco()); }},
      {"editar", "\nadios\n",
       [](DiscoPrueba& d) { EXT3editar_data(d.ctx(), 2, 2, "f", 1, "dk://f", d.disco()); }},
  };
  // A new disk for each case, so that no case starts from a login or a change left by another.
  for (const Caso& caso : casos) {
    DiscoPrueba d(Orden::kExt3Fat, 4, kProteccion);
    poblar_para_los_cambios(d, "ana\nclave\n");
    const Bytes antes = d.bytes();
    // The starting tree is checked on both sides first. Otherwise a setup that made nothing would
    // let the comparison of bytes pass.
    const Arbol arbol{{"c/", kCarpeta}, {"c/g", "adentro"}, {"c/h/", kCarpeta}, {"f", "hola"}};
    ASSERT_EQ(arbol_ext3(antes), arbol);
    ASSERT_EQ(arbol_fat(antes), arbol);
    const std::size_t registros_ext3 = bitacora_ext3(antes).size();
    const std::size_t registros_fat = bitacora_fat(antes).size();
    d.entrada(caso.entrada);
    EXPECT_THROW(caso.cambio(d), FinDeEntrada) << caso.que;
    const std::string salida = d.salida();
    // Ending exactly at this prompt shows that the input ran out in the login and not in an
    // earlier question. The size is tested first because the subtraction would wrap around on a
    // shorter output.
    const std::string prompt = "Escriba nombre de usuario:\n";
    EXPECT_TRUE(salida.size() >= prompt.size() &&
                salida.compare(salida.size() - prompt.size(), prompt.size(), prompt) == 0)
        << caso.que << ":\n"
        << salida;
    EXPECT_TRUE(d.bytes() == antes) << caso.que;
    EXPECT_EQ(bitacora_ext3(d.bytes()).size(), registros_ext3) << caso.que;
    EXPECT_EQ(bitacora_fat(d.bytes()).size(), registros_fat) << caso.que;
  }
}

// On an unprotected mirror the login asks nothing but still prints its lines; before a
// deletion or a rename's own lines, since it comes before the first write. Found or
// not, the login runs.
TEST(EspejoLibre, ElLoginDelEspejoPrecedeALasLineasDelBorradoYDelRenombre) {
  // Placed in each expected text after the dialogue's last line of its own and before the first
  // result line, which fixes where the login happens.
  const std::string login = "\nInicio de sistema de archivos FAT...\nIniciando...\n";
  const std::string eliminar_archivo =
      "\n**********************\nSistema de archivos EXT3\nELIMINAR ARCHIVO\n"
      "**********************\nIngrese nombre del archivo a eliminar:\nEliminando archivo...\n";
  const std::string eliminar_carpeta =
      "\n**********************\nSistema de archivos EXT3\nELIMINAR DIRECTORIO\n"
      "**********************\nIngrese nombre de la carpeta a eliminar:\n"
      "Eliminando directorio...\n";
  const std::string renombrar =
      "\n**********************\nSistema de archivos EXT3\nRENOMBRAR ARCHIVO\n"
      "**********************\nIngrese nombre del archivo a renombrar:\nIngrese nuevo nombre:\n"
      "Renombrando archivo...\n";
  struct Caso {
    const char* que;
    std::string entrada;
    void (*cambio)(DiscoPrueba& d);
    std::string salida;
  };
  // The three lambdas capture nothing, so they convert to the function pointer that Caso holds.
  auto borrar_archivo = [](DiscoPrueba& d) {
    EXT3eliminar_data(d.ctx(), "file", 1, 1, "", "dk://", d.disco());
  };
  auto borrar_carpeta = [](DiscoPrueba& d) {
    EXT3eliminar_data(d.ctx(), "dir", 1, 1, "", "dk://", d.disco());
  };
  auto renombrar_archivo = [](DiscoPrueba& d) {
    EXT3renombrar_data(d.ctx(), 1, 1, "", "dk://", d.disco());
  };
  // A folder's contents are reported before the folder itself: c/g, then c/h/, then c/. The absent
  // names and ".." show the login lines too, followed by the message that nothing was found.
  const std::vector<Caso> casos{
      {"eliminar archivo", "f\n", borrar_archivo,
       eliminar_archivo + login + "f .. eliminado\nSe elimino el archivo correctamente\n"},
      {"eliminar carpeta con contenido", "c\n", borrar_carpeta,
       eliminar_carpeta + login +
           "c/g .. eliminado\nc/h/ .. eliminado\nc/ .. eliminado\n"
           "Se elimino la carpeta correctamente\n"},
      {"eliminar archivo ausente", "nada\n", borrar_archivo,
       eliminar_archivo + login + "Archivo no existe\n"},
      {"eliminar carpeta ..", "..\n", borrar_carpeta,
       eliminar_carpeta + login + "Directorio no existe\n"},
      {"renombrar", "f\nz\n", renombrar_archivo,
       renombrar + login + "Se renombro el archivo correctamente\n"},
      {"renombrar ausente", "nada\nz\n", renombrar_archivo,
       renombrar + login + "Archivo no existe\n"},
  };
  for (const Caso& caso : casos) {
    DiscoPrueba d(Orden::kExt3Fat);
    poblar_para_los_cambios(d, "");
    d.entrada(caso.entrada);
    caso.cambio(d);
    EXPECT_EQ(d.salida(), caso.salida) << caso.que;
    // Setup put this back to 0, so a 1 here means that the case itself went through the login,
    // even when it found nothing to change.
    EXPECT_EQ(d.ctx().g.login, 1) << caso.que;
    EXPECT_EQ(arbol_fat(d.bytes()), arbol_ext3(d.bytes())) << caso.que;
  }
}

// The dialogue collects its answers before the first write, so an end of input between the name
// and the content leaves the image as it was, with either partition active.
TEST(EspejoFinDeEntrada, UnDialogoCortadoNoEscribeNada) {
  for (Orden orden : {Orden::kExt3Fat, Orden::kFatExt3}) {
    DiscoPrueba d(orden);
    Bytes antes = d.bytes();
    d.entrada("nota");  // the name, then the input ends before the content
    if (orden == Orden::kExt3Fat) {
      EXPECT_THROW(EXT3crear_data(d.ctx(), "file", 1, 1, "", "dk://", d.disco()), FinDeEntrada);
    } else {
      EXPECT_THROW(FATcrear_data(d.ctx(), "file", 1, "", 1, "dk://", d.disco()), FinDeEntrada);
    }
    EXPECT_EQ(d.bytes(), antes);
  }
}

}  // namespace
}  // namespace tovarn::prueba
