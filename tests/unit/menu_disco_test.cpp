// The disk menu and the creation dialogue on in-memory images: guards, image checks,
// holds, damage and formatting.
#include "menus/menu_disco.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "disco/mbr.h"
#include "menus/menu_principal.h"
#include "menus/montaje.h"
#include "menus/particiones.h"
#include "support/arbol_particiones.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;
using prueba::Orden;
using prueba::registro_en;
using ::testing::HasSubstr;

// Path of the image that the tests damage, reserve or reopen directly; the menu itself is given
// just the name "dk".
constexpr const char* kRuta = "sistema/dk";
constexpr const char* kSinParticiones =
    "\n!!!!!!!!!!!!!!!!!!!!!\nEl disco duro no contiene particiones primarias \n"
    "!!!!!!!!!!!!!!!!!!!!!\n\n";
constexpr const char* kYaParticionado =
    "\n!!!!!!!!!!!!!!!!!!!!!\nEl disco duro ya contiene 2 particiones primarias \n"
    "Formatear para crear nuevas\n!!!!!!!!!!!!!!!!!!!!!\n\n";

// Full text of one menu display. Name and size are fixed to "dk" and 4 MB, so it fits the default
// test disk alone; the partition count is the part that varies.
std::string menu(const char* particiones) {
  return std::string("\n**********************\nDISCO: dk \n**********************\n") +
         "tamaño: 4 MB \nparticiones: " + particiones +
         "\n\nOpciones de disco:\n1. Montar particion primaria\n2. Crear particiones\n"
         "3. Formatear particion\n4. Formatear disco\n"
         "5. Desactivar particion, iniciar con desactivada\n6. Reportes\n7. Mostrar mbr\n"
         "8. Ver datos actuales del sistema\n9. Desmontar disco duro\n";
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int ocurrencias(const std::string& texto, const std::string& parte) {
  int n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Writes a header and boot record by hand, as a layout (complete or cut short) leaves them.
void particionar_a_mano(DiscoPrueba& d, const char* sistema) {
  // Starts from the test disk's own header so that name and size still match the image; otherwise
  // the menu would refuse the disk before any option could be tried.
  Disco cabecera = d.disco();
  cabecera.poner(Disco::particiones, "2");
  Mbr mbr;
  mbr.poner(Mbr::inicio_activa, 132);
  mbr.poner(Mbr::inicio_raid, 2097469);
  // An empty `sistema` gives the cut-short layout: the header already says 2 partitions while the
  // boot record names no system.
  mbr.poner(Mbr::sistema_archivos, sistema);
  Imagen img(d.entorno().abrir(kRuta));
  img.escribir_registro(0, cabecera);
  img.escribir_registro(kOffsetMbr, mbr);
}

TEST(MenuDisco, UnDiscoEnBlancoRechazaLasOpcionesQueNecesitanParticiones) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  d.entrada("1\n3\n6\n7\n8\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  std::string esperado;
  // One round for each of the options 1, 3, 6, 7 and 8, which are refused alike and show the menu
  // again.
  for (int i = 0; i < 5; ++i) esperado += menu("0") + kSinParticiones;
  esperado += menu("0") + "Desmontando disco...\n";
  EXPECT_EQ(d.salida(), esperado);
  EXPECT_EQ(d.bytes(), antes);
}

// The header says 2 but no system is named. Options 1, 3, 6, 7 and 8 treat that as no partitions,
// while option 2 still refuses to create over it. Formatting the disk is the way out of this
// state.
TEST(MenuDisco, UnaDistribucionCortadaCuentaComoEnBlancoSalvoParaCrear) {
  DiscoPrueba d(Orden::kNinguna);
  particionar_a_mano(d, "");
  auto antes = d.bytes();
  d.entrada("1\n3\n6\n7\n8\n2\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  std::string s = d.salida();
  EXPECT_EQ(ocurrencias(s, kSinParticiones), 5);
  EXPECT_EQ(ocurrencias(s, kYaParticionado), 1);
  EXPECT_EQ(d.bytes(), antes);
}

TEST(MenuDisco, UnDiscoParticionadoRechazaCrearParticionesYNoCambiaNada) {
  DiscoPrueba d(Orden::kNinguna);
  particionar_a_mano(d, "EXT3");
  auto antes = d.bytes();
  d.entrada("2\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.salida(), menu("2") + kYaParticionado + menu("2") + "Desmontando disco...\n");
  EXPECT_EQ(d.bytes(), antes);
}

TEST(MenuDisco, UnNumeroEquivocadoImprimeErrorYMuestraElMenu) {
  DiscoPrueba d(Orden::kNinguna);
  // 0 and 10 lie just outside the valid options 1 to 9.
  d.entrada("0\n10\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.salida(),
            menu("0") + "Error\n" + menu("0") + "Error\n" + menu("0") + "Desmontando disco...\n");
}

TEST(MenuDisco, ElMenuReleeLaCabeceraCadaVez) {
  DiscoPrueba d(Orden::kNinguna);
  particionar_a_mano(d, "EXT3");
  // Formatting the disk blanks it; the menu then shows 0 and refuses option 1.
  d.entrada("4\n1\n1\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  std::string s = d.salida();
  EXPECT_THAT(s, HasSubstr("Disco dk formateado exitosamente\n" + menu("0") + kSinParticiones));
}

TEST(MenuDisco, ElDanoSeInformaSeBorraElLoginYElMenuVuelve) {
  DiscoPrueba d(Orden::kNinguna);
  d.ctx().g.login = 1;
  d.entrada("5\n9\n");
  // The menu reads the header and the boot record; the third read is the swap's.
  d.entorno().fallar_lectura = 3;
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.salida(), menu("0") + "Editando gestor de arranque...\n" +
                            "Error: el disco esta dañado (fallo de lectura en el byte 79)\n" +
                            menu("0") + "Desmontando disco...\n");
  EXPECT_EQ(d.ctx().g.login, 0);
}

TEST(MenuDisco, UnDiscoEnUsoNoSeAbre) {
  DiscoPrueba d(Orden::kNinguna);
  // Must stay a named variable: the reservation has to last until entrar_al_disco has tried to
  // take the disk.
  Reserva otra = d.entorno().reservar(kRuta);
  d.entrada("9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.salida(), "Error: el disco dk esta en uso por otro proceso\n");
}

TEST(MenuDisco, ElDiscoQuedaReservadoMientrasElMenuCorre) {
  DiscoPrueba d(Orden::kNinguna);
  d.entrada("9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_FALSE(d.entorno().reservada(kRuta));  // released when the menu returns
  // With no input the menu cannot get an option and FinDeEntrada leaves entrar_al_disco as an
  // exception, so the reservation has to be released during unwinding as well.
  d.entrada("");
  EXPECT_THROW(entrar_al_disco(d.ctx(), "dk"), FinDeEntrada);
  EXPECT_FALSE(d.entorno().reservada(kRuta));  // and when the input ends inside it
}

// Images the menu refuses to show.
struct CasoInvalido {
  // Becomes part of the test name, where GoogleTest accepts letters, digits and underscores, so no
  // spaces or accents.
  const char* nombre;
  // Damages the image bytes in place. A plain function pointer takes lambdas without captures.
  void (*estropear)(std::vector<unsigned char>&);
};

class ImagenInvalida : public ::testing::TestWithParam<CasoInvalido> {};

TEST_P(ImagenInvalida, SeInformaYSeVuelveALaLista) {
  DiscoPrueba d(Orden::kNinguna);
  GetParam().estropear(d.bytes());
  // Copied after the damage: the menu must leave even a bad image exactly as it found it, neither
  // repaired nor cleared.
  auto antes = d.bytes();
  d.entrada("9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.salida(), "Error: el disco dk no es valido o esta dañado\n");
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_EQ(d.entorno().espacio_asegurado, 0);  // what is not a disk gets no space
}

// Changes one header field and leaves the other bytes alone. The image must still hold a whole
// header, since it is read from and copied back to its start.
void poner_campo(std::vector<unsigned char>& b, const Campo& c, const char* texto) {
  Disco cabecera = registro_en<Disco>(b, 0);
  cabecera.poner(c, texto);
  std::copy(cabecera.bytes.begin(), cabecera.bytes.end(), b.begin());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ImagenInvalida,
    ::testing::Values(
        CasoInvalido{"Truncada", [](std::vector<unsigned char>& b) { b.resize(b.size() - 1); }},
        CasoInvalido{"Alargada", [](std::vector<unsigned char>& b) { b.push_back(0); }},
        CasoInvalido{"MasCortaQueLaCabecera", [](std::vector<unsigned char>& b) { b.resize(40); }},
        CasoInvalido{"Vacia", [](std::vector<unsigned char>& b) { b.clear(); }},
        CasoInvalido{"OtroNombre",
                     [](std::vector<unsigned char>& b) { poner_campo(b, Disco::nombre, "dm"); }},
        CasoInvalido{"OtroTamano",
                     [](std::vector<unsigned char>& b) { poner_campo(b, Disco::tamano, "8"); }},
        CasoInvalido{"TamanoCero",
                     [](std::vector<unsigned char>& b) { poner_campo(b, Disco::tamano, ""); }},
        CasoInvalido{"TamanoNegativo",
                     [](std::vector<unsigned char>& b) { poner_campo(b, Disco::tamano, "-4"); }},
        CasoInvalido{"TodoCeros",
                     [](std::vector<unsigned char>& b) { std::fill(b.begin(), b.end(), 0); }}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A missing file gets the same message as a damaged one.
TEST(MenuDisco, UnDiscoQueNoExisteNoEsValido) {
  DiscoPrueba d(Orden::kNinguna);
  d.entrada("9\n");
  entrar_al_disco(d.ctx(), "otro");
  EXPECT_EQ(d.salida(), "Error: el disco otro no es valido o esta dañado\n");
}

TEST(MenuDisco, UnDiscoQueNoSePuedeEscribirSeInformaSinEscribirNada) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  // Kept as a starting point because the count may not be 0 once the test disk is built; the test
  // needs it not to grow.
  const long long escrituras = d.entorno().escrituras;
  d.entorno().negar_escritura = true;
  d.entrada("5\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  // The refusal comes before the first menu, so option 5 in the input is not carried out.
  EXPECT_EQ(d.salida(), "Error: el disco dk no se puede escribir\n");
  EXPECT_EQ(d.entorno().escrituras, escrituras);
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_FALSE(d.entorno().reservada(kRuta));
}

// An image with holes gets its space once, when its menu opens, so that no change finds
// the file system full halfway; when it cannot have it, nothing is done with the disk.
TEST(MenuDisco, ElEspacioDeLaImagenSeReservaUnaVezAlAbrirla) {
  DiscoPrueba d(Orden::kNinguna);
  // Two wrong options make the menu appear three times, yet the space is secured once: it belongs
  // to opening the disk, not to each display.
  d.entrada("0\n0\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.entorno().espacio_asegurado, 1);
}

TEST(MenuDisco, SinEspacioParaLaImagenSeInformaElDanoYNoSeEscribeNada) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  const long long escrituras = d.entorno().escrituras;
  // The failure is reported as damage, with no menu before it, so the swap asked for by option 5
  // does not start.
  d.entorno().sin_espacio = true;
  d.entrada("5\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.salida(),
            "Error: el disco esta dañado (no se pudo reservar el espacio de la imagen)\n");
  EXPECT_EQ(d.entorno().escrituras, escrituras);
  EXPECT_EQ(d.bytes(), antes);
}

TEST(FormatearDisco, DejaLaCabeceraConCeroParticionesYTodoLoDemasEnCero) {
  DiscoPrueba d(Orden::kNinguna);
  particionar_a_mano(d, "EXT3");
  // Fills the image from byte 1000 to the end with a non-zero value, so that any stretch the
  // format skips shows up in the comparison with zeros.
  std::fill(d.bytes().begin() + 1000, d.bytes().end(), 0xab);
  d.entrada("1\n");
  Disco cabecera = registro_en<Disco>(d.bytes(), 0);
  formatear_disco(d.ctx(), cabecera);
  EXPECT_EQ(d.salida(),
            "\n**********************\nFORMATEO DE DISCO\nDISCO: dk \n**********************\n\n"
            "Desea formatear el disco? \n1. Si \n2. No \nDisco dk formateado exitosamente\n");
  // 4 << 20 = 4194304 bytes, the whole 4 MB image. The comparison below covers every byte, so the
  // boot record must be zeroed as well.
  std::vector<unsigned char> esperado(4 << 20, 0);
  Disco limpio = cabecera;
  // Name and size survive the format; of the header, the count alone goes from "2" to "0".
  limpio.poner(Disco::particiones, "0");
  std::copy(limpio.bytes.begin(), limpio.bytes.end(), esperado.begin());
  EXPECT_EQ(d.bytes(), esperado);
  // Formatting also leaves a value in the shared context: 4 * 1024 = 4096 for this 4 MB disk.
  EXPECT_EQ(d.ctx().g.ifor, 4 * 1024);
}

// The actions of the disk menu that write, each stopped after any of its writes.
struct AccionDetenida {
  const char* que;
  Orden orden;                              // the disk it starts from
  std::function<void(DiscoPrueba&)> antes;  // prepares it further (may be empty)
  std::function<void(DiscoPrueba&)> hacer;  // the action, its answers given
};

// GoogleTest finds this by argument-dependent lookup and prints the action's name in place of a
// dump of the struct's bytes.
void PrintTo(const AccionDetenida& a, std::ostream* os) {
  *os << a.que;
}

const AccionDetenida kAccionesDetenidas[] = {
    {"formatear_disco", Orden::kNinguna,
     [](DiscoPrueba& d) {
       // Laid out as the dialogue lays it out, its partitions then overwritten.
       particionar_a_mano(d, "EXT3");
       // particionar_a_mano leaves the partition size unset; this adds it and copies the record
       // straight into the bytes, which does not go through a counted write.
       Mbr mbr = registro_en<Mbr>(d.bytes(), kOffsetMbr);
       mbr.poner(Mbr::tamano_particion, ((4LL << 20) - kInicioPrimeraParticion) / 2);
       std::copy(mbr.bytes.begin(), mbr.bytes.end(), d.bytes().begin() + kOffsetMbr);
       std::fill(d.bytes().begin() + 1000, d.bytes().end(), 0xab);
     },
     [](DiscoPrueba& d) {
       d.entrada("1\n");
       formatear_disco(d.ctx(), registro_en<Disco>(d.bytes(), 0));
     }},
    {"crear_particiones_ext3_fat", Orden::kNinguna, nullptr,
     [](DiscoPrueba& d) {
       // The first answer chooses the order of the systems: 1 puts EXT3 first and 2, in the next
       // entry, puts FAT first.
       d.entrada("1\n2\n");
       crear_particion_opciones(d.ctx(), registro_en<Disco>(d.bytes(), 0));
     }},
    {"crear_particiones_fat_ext3", Orden::kNinguna, nullptr,
     [](DiscoPrueba& d) {
       d.entrada("2\n2\n");
       crear_particion_opciones(d.ctx(), registro_en<Disco>(d.bytes(), 0));
     }},
    {"formatear_particiones_ext3_fat", Orden::kExt3Fat, nullptr,
     [](DiscoPrueba& d) {
       d.entrada("1\n2\n");
       formatear_particion(d.ctx(), registro_en<Disco>(d.bytes(), 0));
     }},
    {"formatear_particiones_fat_ext3", Orden::kFatExt3, nullptr,
     [](DiscoPrueba& d) {
       d.entrada("1\n2\n");
       formatear_particion(d.ctx(), registro_en<Disco>(d.bytes(), 0));
     }},
    {"cambiar_arranque", Orden::kExt3Fat, nullptr,
     [](DiscoPrueba& d) { editar_arranque(d.ctx(), registro_en<Disco>(d.bytes(), 0)); }},
    {"montar_y_desmontar_ext3", Orden::kExt3Fat, nullptr,
     [](DiscoPrueba& d) {
       // 13 leaves the menu of a mounted EXT3 partition and 9 that of a FAT one. Even mounting and
       // leaving at once must write something, or the test's check for at least one write would
       // fail.
       d.entrada("13\n");
       montar_particion(d.ctx(), registro_en<Disco>(d.bytes(), 0));
     }},
    {"montar_y_desmontar_fat", Orden::kFatExt3, nullptr,
     [](DiscoPrueba& d) {
       d.entrada("9\n");
       montar_particion(d.ctx(), registro_en<Disco>(d.bytes(), 0));
     }},
};

class DetenidoEnCualquierEscritura : public ::testing::TestWithParam<AccionDetenida> {};

// Stopped after any of its writes (that write whole, torn in half, or not made at all),
// an action leaves a disk that the menu opens, whose partitions the menu can lay out
// again (re-formatted when it shows them, created anew when it shows none), and which
// formatting the disk leaves blank.
TEST_P(DetenidoEnCualquierEscritura, DejaUnDiscoQueAbreYSeFormateaDeNuevo) {
  const AccionDetenida& a = GetParam();
  DiscoPrueba d(a.orden);
  // `antes` is nullptr for most actions, and calling an empty std::function would throw
  // std::bad_function_call.
  if (a.antes) a.antes(d);
  // A copy of the prepared image; every stop below starts from it, so one stopped run cannot
  // affect the next.
  const auto inicial = d.bytes();
  // What formatting the disk must give after any stop: the initial header with 0 partitions, then
  // zeros.
  std::vector<unsigned char> formateado(4 << 20, 0);
  Disco limpio = registro_en<Disco>(inicial, 0);
  limpio.poner(Disco::particiones, "0");
  std::copy(limpio.bytes.begin(), limpio.bytes.end(), formateado.begin());

  // A first run without failures counts the writes. The difference is used because the counter may
  // have moved while the disk was being prepared.
  const long long desde = d.entorno().escrituras;
  a.hacer(d);
  d.salida();
  const long long escrituras = d.entorno().escrituras - desde;
  // Without this, an action that writes nothing would skip the loops and pass untested.
  ASSERT_GT(escrituras, 0);

  // Each write is stopped in two ways: torn, with part of it stored, or not stored at all. An
  // action with 5 writes is therefore stopped 10 times.
  for (bool sin_guardar : {false, true}) {
    // k counts from 1 since 0 turns the failure off, and it runs to the last write. This relies on
    // the action making the same writes each time from the same bytes; with fewer, the k-th would
    // not come and nothing would be thrown.
    for (long long k = 1; k <= escrituras; ++k) {
      const std::string donde = std::string("detenido en la escritura ") + std::to_string(k) +
                                (sin_guardar ? " sin guardarla" : " partida");
      d.bytes() = inicial;
      // Set after the image is restored and right before the action, so that k counts the action's
      // own writes.
      d.entorno().fallar_escritura = k;
      d.entorno().fallar_sin_guardar = sin_guardar;
      EXPECT_THROW(a.hacer(d), DiscoDanado) << donde;
      // Turned off before the recovery steps, which write to the same disk and must not fail.
      d.entorno().fallar_escritura = 0;
      d.entorno().fallar_sin_guardar = false;
      d.salida();
      // Saved before the menu and the new layout touch the image; both recovery paths are judged
      // from this state.
      const auto detenido = d.bytes();
      // The stopped image still opens as a disk of its size and name...
      d.entrada("9\n");
      entrar_al_disco(d.ctx(), "dk");
      // Ending with the whole menu and the farewell shows that the disk opened; a refused image
      // would end in an error line.
      EXPECT_THAT(d.salida(),
                  ::testing::EndsWith("9. Desmontar disco duro\nDesmontando disco...\n"))
          << donde;
      // ...its partitions can be laid out again where the menu offers it...
      const Disco cabecera = registro_en<Disco>(detenido, 0);
      const bool sin_particiones = cabecera.numero(Disco::particiones) == 0;
      // Creating is for a count of 0 and re-formatting for a named system. A count other than 0
      // with no system named, as when creation stops midway, allows neither, so that state goes
      // straight to formatting the disk.
      if (sin_particiones || mbr_nombra_sistema(registro_en<Mbr>(detenido, kOffsetMbr))) {
        // The same answers serve both dialogues, creating and re-formatting.
        d.entrada("1\n2\n");
        EXPECT_NO_THROW({
          if (sin_particiones) {
            crear_particion_opciones(d.ctx(), cabecera);
          } else {
            formatear_particion(d.ctx(), cabecera);
          }
        }) << donde;
        EXPECT_THAT(d.salida(),
                    ::testing::EndsWith(sin_particiones ? "\nParticiones creadas\n"
                                                        : "\nParticiones formateadas\n"))
            << donde;
        EXPECT_EQ(registro_en<Disco>(d.bytes(), 0).numero(Disco::particiones), 2) << donde;
        // Both file systems must come out with an empty tree and an empty log, so nothing left by
        // the stopped action may show through the new layout.
        EXPECT_EQ(prueba::arbol_ext3(d.bytes()), prueba::Arbol{}) << donde;
        EXPECT_EQ(prueba::arbol_fat(d.bytes()), prueba::Arbol{}) << donde;
        EXPECT_TRUE(prueba::bitacora_ext3(d.bytes()).empty()) << donde;
        EXPECT_TRUE(prueba::bitacora_fat(d.bytes()).empty()) << donde;
      }
      // ...and formatting it again leaves the blank disk.
      d.bytes() = detenido;
      d.entrada("1\n");
      // `cabecera` comes from the stopped image, so its count may be 0 or 2; the result has to be
      // the same blank disk.
      formatear_disco(d.ctx(), cabecera);
      d.salida();
      EXPECT_EQ(d.bytes(), formateado) << donde;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Acciones, DetenidoEnCualquierEscritura,
                         ::testing::ValuesIn(kAccionesDetenidas),
                         [](const auto& info) { return std::string(info.param.que); });

TEST(FormatearDisco, NoRegresaSinCambiosYOtroNumeroPreguntaDeNuevo) {
  DiscoPrueba d(Orden::kNinguna);
  particionar_a_mano(d, "EXT3");
  auto antes = d.bytes();
  // 3 is not an answer, so the question is shown again, and 2 declines. That is why the title
  // appears twice.
  d.entrada("3\n2\n");
  formatear_disco(d.ctx(), registro_en<Disco>(d.bytes(), 0));
  std::string s = d.salida();
  EXPECT_EQ(ocurrencias(s, "FORMATEO DE DISCO"), 2);
  EXPECT_THAT(s, HasSubstr("2. No \nError\n\n"));
  EXPECT_THAT(s, ::testing::EndsWith("2. No \nRegresando...\n"));
  EXPECT_EQ(d.bytes(), antes);
}

// The creation dialogue against images in memory.
TEST(CrearDisco, UnaImagenQueNoSePuedeCrearSeInforma) {
  DiscoPrueba d(Orden::kNinguna);
  // Makes creating the file itself fail; the dialogue must report it and leave no image under that
  // name.
  d.entorno().fallar_creacion = true;
  d.entrada("nuevo\n4\n");
  crear_disco(d.ctx());
  EXPECT_THAT(d.salida(),
              ::testing::EndsWith("Creando disco...\nError: no se pudo crear el disco nuevo\n"));
  EXPECT_FALSE(d.entorno().existe("sistema/nuevo"));
}

TEST(CrearDisco, UnaCabeceraQueNoSePuedeEscribirSeInforma) {
  DiscoPrueba d(Orden::kNinguna);
  // The file can be created this time, but the first write to it, that of the header, fails. The
  // user sees the same message as when creation fails.
  d.entorno().fallar_escritura = 1;
  d.entrada("nuevo\n4\n");
  crear_disco(d.ctx());
  EXPECT_THAT(d.salida(), ::testing::EndsWith("Error: no se pudo crear el disco nuevo\n"));
}

TEST(CrearDisco, NoReemplazaUnDiscoEnUso) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  Reserva otra = d.entorno().reservar(kRuta);
  // The answers are the name, 1 to replace the existing disk, and 8 for the size. The expected
  // output goes from the replace question straight to the error, so the reservation is checked
  // before the dialogue goes on to create.
  d.entrada("dk\n1\n8\n");
  crear_disco(d.ctx());
  EXPECT_THAT(d.salida(), ::testing::EndsWith("2. No\nError: el disco dk esta en uso por otro "
                                              "proceso\n"));
  EXPECT_EQ(d.bytes(), antes);
}

TEST(CrearDisco, ReemplazaUnDiscoLibre) {
  DiscoPrueba d(Orden::kNinguna);
  d.entrada("dk\n1\n8\n");
  crear_disco(d.ctx());
  // The image is now the new one: 8 << 20 = 8388608 bytes instead of 4194304, with the size in its
  // header changed to match.
  EXPECT_EQ(d.bytes().size(), 8u << 20);
  EXPECT_EQ(registro_en<Disco>(d.bytes(), 0).texto(Disco::tamano), "8");
  // Replacing takes the disk for itself and must let it go, or the new disk could not be opened
  // afterwards.
  EXPECT_FALSE(d.entorno().reservada(kRuta));
}

}  // namespace
}  // namespace tovarn
