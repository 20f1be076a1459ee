// The FAT formatter: layout numbers, the boot, free records, the protection dialogue.
#include <gtest/gtest.h>

#include <algorithm>

#include "disco/mbr.h"
#include "menus/apertura.h"
#include "menus/fat_formato.h"
#include "support/fat_pasos_prueba.h"
#include "unit/fat_prueba.h"

namespace tovarn::prueba {
namespace {

// (4194304 - 132) / 2. Taking off the 345 bytes of the boot leaves 2096741, and each record needs
// 161 + 72 + 1238 = 1471 bytes across the three regions, so 1425 records fit and 566 bytes are
// left over.
constexpr long long kTamano4MB = 2097086;  // each partition of a 4 MB disk

// A blank 4 MB disk and the FAT formatter run on it at 132.
class FormateoFatEnBlanco : public ::testing::Test {
 protected:
  FormateoFatEnBlanco() : disco_(Orden::kNinguna) { setenv("SOURCE_DATE_EPOCH", kEpocaFija, 1); }

  // Returns what fat returns: the bytes laid out from the partition's start, 345 + 1471 * n for n
  // records. The start is fixed at 132, so a test that needs another start has to call fat itself.
  long long formatear(const std::string& respuestas, long long tamano = kTamano4MB) {
    disco_.entrada(respuestas);
    DiscoAbierto abierto = abrir_disco(disco_.ctx(), disco_.disco());
    return fat(disco_.ctx(), abierto, tamano, kInicioPrimeraParticion);
  }
  Boot boot() { return registro_en<Boot>(disco_.bytes(), kInicioPrimeraParticion); }

  DiscoPrueba disco_;
};

TEST_F(FormateoFatEnBlanco, UnDiscoDe4MBDa1425RegistrosYCadaCampoDelBoot) {
  // 345 + 1425 * 1471. The region starts checked below count from the partition, not from the
  // disk: 345, then 345 + 1425 * 161 = 229770, then 229770 + 1425 * 72 = 332370.
  EXPECT_EQ(formatear("2\n"), 2096520);
  Boot b = boot();
  struct Caso {
    Campo campo;
    std::string esperado;
  } casos[] = {
      {Boot::raiz, "dk"},
      {Boot::usuario, ""},
      {Boot::password, ""},
      {Boot::tamano_sistema, "2097086"},
      {Boot::tablas_usadas, "0"},
      {Boot::bloques_usados, "0"},
      {Boot::logs_usados, "0"},
      {Boot::siguiente_tabla_libre, "1"},
      {Boot::siguiente_bloque_libre, "1"},
      {Boot::siguiente_log_libre, "1"},
      {Boot::tablas_libres, "1425"},
      {Boot::bloques_libres, "1425"},
      {Boot::logs_libres, "1425"},
      {Boot::fecha_creacion, "05/03/13 14:07"},
      {Boot::fecha_montaje, "00/00/0000 00:00"},
      {Boot::contador_montajes, "0"},
      {Boot::inicio_tablas, "345"},
      {Boot::inicio_bloques, "229770"},
      {Boot::inicio_log, "332370"},
      {Boot::tamano_tabla, "161"},
      {Boot::tamano_bloque, "72"},
      {Boot::tamano_log, "1238"},
  };
  for (const auto& c : casos) EXPECT_EQ(b.texto(c.campo), c.esperado) << c.campo.nombre;
  // Every field is NUL-padded: the boot is exactly what the table of fields writes.
  Boot reconstruido;
  // This compares whole records, so a field that the formatter fills but casos leaves out fails
  // here even though the loop above passes.
  for (const auto& c : casos) reconstruido.poner(c.campo, c.esperado);
  EXPECT_EQ(b, reconstruido);
  EXPECT_EQ(disco_.salida(),
            "Desea proteger el sistema con contraseña?\n1. Si\n2. No\n"
            "Particion FAT creada exitosamente!\n");
  // The disk had no partitions; fat itself raises the count in the disk's record.
  EXPECT_EQ(registro_en<Disco>(disco_.bytes(), 0).numero(Disco::particiones), 1);
}

TEST_F(FormateoFatEnBlanco, EscribeCadaRegistroLibreYLaBitacoraEnCerosSinSalirDeLaParticion) {
  // Whatever the range held before is overwritten; what lies past the partition is not.
  auto& img = disco_.bytes();
  // The fill starts after the first 132 bytes, which keeps the disk's own record readable. 0xEE
  // differs from the zeros the formatter writes, so a byte it skipped shows up. img is a reference
  // and sees the formatting that follows.
  std::fill(img.begin() + kInicioPrimeraParticion, img.end(), 0xEE);
  long long usados = formatear("2\n");
  FatLayout l = FatLayout::para(kInicioPrimeraParticion, 1425);
  // A free entry has -1 as its first block, while a free data record has 0 as its next one; the
  // remaining bytes of both are NUL.
  Tabla tabla_libre;
  tabla_libre.poner(Tabla::estado, "0");
  tabla_libre.poner(Tabla::primer_bloque, "-1");
  Datos datos_libre;
  datos_libre.poner(Datos::estado, "0");
  datos_libre.poner(Datos::siguiente, "0");
  // Records count from 1. ASSERT stops at the first bad one instead of reporting up to 1425.
  for (long long k = 1; k <= l.n; ++k) {
    ASSERT_EQ(registro_en<Tabla>(img, l.tabla(k)), tabla_libre) << k;
    ASSERT_EQ(registro_en<Datos>(img, l.datos(k)), datos_libre) << k;
  }
  // usados counts from the partition, so its start is added: 132 + 2096520 = 2096652. The
  // partition itself runs to 2097218, so the check for 0xEE also covers the 566 spare bytes inside
  // it.
  auto fin = img.begin() + kInicioPrimeraParticion + usados;
  EXPECT_TRUE(std::all_of(img.begin() + l.log(1), fin, [](unsigned char c) { return c == 0; }));
  EXPECT_TRUE(std::all_of(fin, img.end(), [](unsigned char c) { return c == 0xEE; }));
  EXPECT_TRUE(FatCoherente(img, kInicioPrimeraParticion));
}

TEST_F(FormateoFatEnBlanco, UnTamanoQueNoLlegaAUnRegistroSoloEscribeElBoot) {
  // One record of each kind needs 345 + 1471 = 1816 bytes; with 1815 none fits and just the boot
  // is laid out.
  EXPECT_EQ(formatear("2\n", 1815), 345);
  Boot b = boot();
  for (const Campo& c : {Boot::tablas_usadas, Boot::tablas_libres, Boot::bloques_usados,
                         Boot::bloques_libres, Boot::logs_usados, Boot::logs_libres}) {
    EXPECT_EQ(b.texto(c), "0") << c.nombre;
  }
  // The next free numbers are 1 even though there is no record 1, so the counts of free records
  // are what tell that nothing can be stored.
  for (const Campo& c :
       {Boot::siguiente_tabla_libre, Boot::siguiente_bloque_libre, Boot::siguiente_log_libre}) {
    EXPECT_EQ(b.texto(c), "1") << c.nombre;
  }
  // With no records the three regions are empty and all start right after the boot.
  for (const Campo& c : {Boot::inicio_tablas, Boot::inicio_bloques, Boot::inicio_log}) {
    EXPECT_EQ(b.texto(c), "345") << c.nombre;
  }
}

TEST_F(FormateoFatEnBlanco, UnTamanoMenorQueElBootOFueraDeLaImagenNoPreguntaNiEscribe) {
  auto antes = disco_.bytes();
  // One byte less than the boot needs.
  EXPECT_THROW(formatear("2\n", 344), DiscoDanado);
  disco_.entrada("2\n");
  DiscoAbierto abierto = abrir_disco(disco_.ctx(), disco_.disco());
  // 3145728 + 2097086 goes past the 4194304 bytes of the image. Both refusals come before the
  // question is printed, hence the empty output at the end.
  EXPECT_THROW(fat(disco_.ctx(), abierto, kTamano4MB, 3 << 20), DiscoDanado);
  EXPECT_EQ(disco_.bytes(), antes);
  EXPECT_EQ(disco_.salida(), "");
}

TEST_F(FormateoFatEnBlanco, ElDialogoDeProteccionGuardaUsuarioYPasswordComoSeEscribieron) {
  // 52 characters is the shortest length refused and 51 the longest accepted. A refused word
  // repeats its own question, not the whole dialogue.
  const std::string largo(52, 'x');
  const std::string justo(51, 'y');
  const std::string pregunta = "Desea proteger el sistema con contraseña?\n1. Si\n2. No\n";
  const std::string exito = "Particion FAT creada exitosamente!\n";
  struct Caso {
    const char* nombre;
    std::string entrada;
    std::string usuario;
    std::string password;
    std::string salida;
  } casos[] = {
      {"si", "1\nana\nsecreto\n", "ana", "secreto", pregunta + "Usuario: \nPassword: \n" + exito},
      {"no", "2\n", "", "", pregunta + exito},
      {"respuestas malas", "0\n3\n2\n", "", "",
       pregunta + "Error\n" + pregunta + "Error\n" + pregunta + exito},
      {"usuario en dos palabras", "1\nana secreto\n", "ana", "secreto",
       pregunta + "Usuario: \nPassword: \n" + exito},
      {"usuario largo", "1\n" + largo + "\n" + justo + "\nclave\n", justo, "clave",
       pregunta + "Usuario: \nMaximo 51 caracteres\nUsuario: \nPassword: \n" + exito},
      {"password largo", "1\nana\n" + largo + "\n" + justo + "\n", "ana", justo,
       pregunta + "Usuario: \nPassword: \nMaximo 51 caracteres\nPassword: \n" + exito},
  };
  for (const auto& c : casos) {
    // A new blank disk for each case, so that neither the boot nor the output carries over from
    // the one before.
    DiscoPrueba d(Orden::kNinguna);
    d.entrada(c.entrada);
    DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
    fat(d.ctx(), abierto, kTamano4MB, kInicioPrimeraParticion);
    Boot b = registro_en<Boot>(d.bytes(), kInicioPrimeraParticion);
    EXPECT_EQ(b.texto(Boot::usuario), c.usuario) << c.nombre;
    EXPECT_EQ(b.texto(Boot::password), c.password) << c.nombre;
    EXPECT_EQ(d.salida(), c.salida) << c.nombre;
  }
}

TEST_F(FormateoFatEnBlanco, SiLaEntradaTerminaEnLaPreguntaNoEscribeNada) {
  auto antes = disco_.bytes();
  EXPECT_THROW(formatear(""), FinDeEntrada);
  // The input ends at the password, after a user was accepted: the boot must not be written until
  // the dialogue is complete.
  EXPECT_THROW(formatear("1\nana\n"), FinDeEntrada);
  EXPECT_EQ(disco_.bytes(), antes);
}

TEST(FormateoFat, UnReformateoBorraEntradasContenidosYBitacora) {
  DiscoPrueba d(Orden::kFatExt3);
  fat_crear_carpeta(d.ctx(), d.disco(), Lado::kActiva, "docs", 1, "");
  fat_crear_archivo(d.ctx(), d.disco(), Lado::kActiva, "a", std::string(200, 'z'), 2, "docs");
  fat_eliminar(d.ctx(), d.disco(), Lado::kActiva, "a", 2, "docs", false, "dk://docs/");
  fat_crear_archivo(d.ctx(), d.disco(), Lado::kActiva, "b", "hola", 1, "");
  // bytes() gives a reference into a temporary disk; auto copies the image before that disk is
  // destroyed at the end of the statement.
  auto formateado = DiscoPrueba(Orden::kFatExt3).bytes();
  long long particiones = registro_en<Disco>(d.bytes(), 0).numero(Disco::particiones);
  d.entrada("2\n");
  long long tamano = ((4LL << 20) - 132) / 2;
  DiscoAbierto abierto = abrir_disco(d.ctx(), d.disco());
  fat(d.ctx(), abierto, tamano, kInicioPrimeraParticion);
  FatLayout l = FatLayout::para(kInicioPrimeraParticion, 1425);
  // The comparison starts after the boot, which holds the creation date, and this test does not
  // fix the date.
  auto desde = d.bytes().begin() + kInicioPrimeraParticion + Boot::kTamano;
  auto hasta = d.bytes().begin() + kInicioPrimeraParticion + l.usados();
  EXPECT_TRUE(
      std::equal(desde, hasta, formateado.begin() + kInicioPrimeraParticion + Boot::kTamano));
  // Formatting over an existing partition still adds one to the disk's count.
  EXPECT_EQ(registro_en<Disco>(d.bytes(), 0).numero(Disco::particiones), particiones + 1);
}

}  // namespace
}  // namespace tovarn::prueba
