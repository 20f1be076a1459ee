// The disk menu and the creation dialogue on in-memory images: guards, image checks,
// holds, damage and formatting.
#include "menus/menu_disco.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "disco/mbr.h"
#include "menus/menu_principal.h"
#include "support/disco_prueba.h"
#include "support/ejecucion.h"

namespace tovarn {
namespace {

using prueba::DiscoPrueba;
using prueba::Orden;
using prueba::registro_en;
using ::testing::HasSubstr;

constexpr const char* kRuta = "sistema/dk";
constexpr const char* kSinParticiones =
    "\n!!!!!!!!!!!!!!!!!!!!!\nEl disco duro no contiene particiones primarias \n"
    "!!!!!!!!!!!!!!!!!!!!!\n\n";
constexpr const char* kYaParticionado =
    "\n!!!!!!!!!!!!!!!!!!!!!\nEl disco duro ya contiene 2 particiones primarias \n"
    "Formatear para crear nuevas\n!!!!!!!!!!!!!!!!!!!!!\n\n";

std::string menu(const char* particiones) {
  return std::string("\n**********************\nDISCO: dk \n**********************\n") +
         "tamaño: 4 MB \nparticiones: " + particiones +
         "\n\nOpciones de disco:\n1. Montar particion primaria\n2. Crear particiones\n"
         "3. Formatear particion\n4. Formatear disco\n"
         "5. Desactivar particion, iniciar con desactivada\n6. Reportes\n7. Mostrar mbr\n"
         "8. Ver datos actuales del sistema\n9. Desmontar disco duro\n";
}

int ocurrencias(const std::string& texto, const std::string& parte) {
  int n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Writes a header and boot record by hand, as a layout (complete or cut short) leaves them.
void particionar_a_mano(DiscoPrueba& d, const char* sistema) {
  Disco cabecera = d.disco();
  cabecera.poner(Disco::particiones, "2");
  Mbr mbr;
  mbr.poner(Mbr::inicio_activa, 132);
  mbr.poner(Mbr::inicio_raid, 2097469);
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
  for (int i = 0; i < 5; ++i) esperado += menu("0") + kSinParticiones;
  esperado += menu("0") + "Desmontando disco...\n";
  EXPECT_EQ(d.salida(), esperado);
  EXPECT_EQ(d.bytes(), antes);
}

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
  d.entrada("");
  EXPECT_THROW(entrar_al_disco(d.ctx(), "dk"), FinDeEntrada);
  EXPECT_FALSE(d.entorno().reservada(kRuta));  // and when the input ends inside it
}

// Images the menu refuses to show.
struct CasoInvalido {
  const char* nombre;
  void (*estropear)(std::vector<unsigned char>&);
};

class ImagenInvalida : public ::testing::TestWithParam<CasoInvalido> {};

TEST_P(ImagenInvalida, SeInformaYSeVuelveALaLista) {
  DiscoPrueba d(Orden::kNinguna);
  GetParam().estropear(d.bytes());
  auto antes = d.bytes();
  d.entrada("9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.salida(), "Error: el disco dk no es valido o esta dañado\n");
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_EQ(d.entorno().espacio_asegurado, 0);  // what is not a disk gets no space
}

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

TEST(MenuDisco, UnDiscoQueNoExisteNoEsValido) {
  DiscoPrueba d(Orden::kNinguna);
  d.entrada("9\n");
  entrar_al_disco(d.ctx(), "otro");
  EXPECT_EQ(d.salida(), "Error: el disco otro no es valido o esta dañado\n");
}

TEST(MenuDisco, UnDiscoQueNoSePuedeEscribirSeInformaSinEscribirNada) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  const long long escrituras = d.entorno().escrituras;
  d.entorno().negar_escritura = true;
  d.entrada("5\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.salida(), "Error: el disco dk no se puede escribir\n");
  EXPECT_EQ(d.entorno().escrituras, escrituras);
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_FALSE(d.entorno().reservada(kRuta));
}

// An image with holes gets its space once, when its menu opens, so that no change finds
// the file system full halfway; when it cannot have it, nothing is done with the disk.
TEST(MenuDisco, ElEspacioDeLaImagenSeReservaUnaVezAlAbrirla) {
  DiscoPrueba d(Orden::kNinguna);
  d.entrada("0\n0\n9\n");
  entrar_al_disco(d.ctx(), "dk");
  EXPECT_EQ(d.entorno().espacio_asegurado, 1);
}

TEST(MenuDisco, SinEspacioParaLaImagenSeInformaElDanoYNoSeEscribeNada) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  const long long escrituras = d.entorno().escrituras;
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
  std::fill(d.bytes().begin() + 1000, d.bytes().end(), 0xab);
  d.entrada("1\n");
  Disco cabecera = registro_en<Disco>(d.bytes(), 0);
  formatear_disco(d.ctx(), cabecera);
  EXPECT_EQ(d.salida(),
            "\n**********************\nFORMATEO DE DISCO\nDISCO: dk \n**********************\n\n"
            "Desea formatear el disco? \n1. Si \n2. No \nDisco dk formateado exitosamente\n");
  std::vector<unsigned char> esperado(4 << 20, 0);
  Disco limpio = cabecera;
  limpio.poner(Disco::particiones, "0");
  std::copy(limpio.bytes.begin(), limpio.bytes.end(), esperado.begin());
  EXPECT_EQ(d.bytes(), esperado);
  EXPECT_EQ(d.ctx().g.ifor, 4 * 1024);
}

TEST(FormatearDisco, DetenidoEnCualquierEscrituraDejaUnDiscoQueAbreYSeFormateaDeNuevo) {
  DiscoPrueba d(Orden::kNinguna);
  particionar_a_mano(d, "EXT3");
  std::fill(d.bytes().begin() + 1000, d.bytes().end(), 0xab);
  const auto partido = d.bytes();
  const Disco cabecera = registro_en<Disco>(partido, 0);
  std::vector<unsigned char> formateado(4 << 20, 0);
  Disco limpio = cabecera;
  limpio.poner(Disco::particiones, "0");
  std::copy(limpio.bytes.begin(), limpio.bytes.end(), formateado.begin());

  bool completo = false;
  for (long long k = 1; !completo && k < 64; ++k) {
    d.bytes() = partido;
    d.entorno().fallar_escritura = k;
    d.entrada("1\n");
    try {
      formatear_disco(d.ctx(), cabecera);
      completo = true;
    } catch (const DiscoDanado&) {
    }
    d.entorno().fallar_escritura = 0;
    d.salida();
    if (completo) break;
    // The stopped image still opens as a disk of its size and name...
    d.entrada("9\n");
    entrar_al_disco(d.ctx(), "dk");
    EXPECT_THAT(d.salida(), HasSubstr("Desmontando disco...")) << "detenido en la escritura " << k;
    // ...and formatting it again leaves the blank disk.
    d.entrada("1\n");
    formatear_disco(d.ctx(), registro_en<Disco>(d.bytes(), 0));
    d.salida();
    EXPECT_EQ(d.bytes(), formateado) << "detenido en la escritura " << k;
  }
  EXPECT_TRUE(completo);
}

TEST(FormatearDisco, NoRegresaSinCambiosYOtroNumeroPreguntaDeNuevo) {
  DiscoPrueba d(Orden::kNinguna);
  particionar_a_mano(d, "EXT3");
  auto antes = d.bytes();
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
  d.entorno().fallar_creacion = true;
  d.entrada("nuevo\n4\n");
  crear_disco(d.ctx());
  EXPECT_THAT(d.salida(),
              ::testing::EndsWith("Creando disco...\nError: no se pudo crear el disco nuevo\n"));
  EXPECT_FALSE(d.entorno().existe("sistema/nuevo"));
}

TEST(CrearDisco, UnaCabeceraQueNoSePuedeEscribirSeInforma) {
  DiscoPrueba d(Orden::kNinguna);
  d.entorno().fallar_escritura = 1;
  d.entrada("nuevo\n4\n");
  crear_disco(d.ctx());
  EXPECT_THAT(d.salida(), ::testing::EndsWith("Error: no se pudo crear el disco nuevo\n"));
}

TEST(CrearDisco, NoReemplazaUnDiscoEnUso) {
  DiscoPrueba d(Orden::kNinguna);
  auto antes = d.bytes();
  Reserva otra = d.entorno().reservar(kRuta);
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
  EXPECT_EQ(d.bytes().size(), 8u << 20);
  EXPECT_EQ(registro_en<Disco>(d.bytes(), 0).texto(Disco::tamano), "8");
  EXPECT_FALSE(d.entorno().reservada(kRuta));
}

}  // namespace
}  // namespace tovarn
