// The EXT3 formatter: layout numbers, every field and bitmap byte, the root folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "ext3/formato.h"
#include "ext3_prueba.h"
#include "imagen/errores.h"

namespace tovarn::prueba {
namespace {

constexpr long long kParticion4Mb = ((4LL << 20) - 132) / 2;  // 2097086
// The partition starts right after the 132 bytes that the size above leaves out; the Disco record
// is read from offset 0.
constexpr long long kInicio = 132;

// The formatter on the disk's image, stamping the run's date.
long long formatear_en(DiscoPrueba& d, long long tamano, long long inicio) {
  Imagen img(d.entorno().abrir(d.ctx().g.directorio));
  return ext(img, tamano, inicio, [] { return std::string(kFecha); });
}

// The disk is made without partitions, so each test runs the formatter itself. The layout l is
// worked out separately for 1456 inodes and tells where each record should lie.
class FormatoExt3 : public ::testing::Test {
 protected:
  RelojFijo reloj_;
  DiscoPrueba d{Orden::kNinguna};
  std::vector<unsigned char>& img() { return d.bytes(); }
  long long formatear() { return formatear_en(d, kParticion4Mb, kInicio); }
  Ext3Layout l{Ext3Layout::para(kInicio, 1456)};
};

TEST_F(FormatoExt3, UnDiscoDe4MbDaLaDisposicionYElTamanoUsado) {
  // The used size is 185 + 1440 * 1456. Each inode brings 1440 bytes: 2 of bitmaps, 133 of inode,
  // 67 of block and 1238 of journal. The 2097086 available would need 1179 more for another one.
  EXPECT_EQ(formatear(), 2096825);
  EXPECT_EQ(d.salida(), "");  // the partition dialogue speaks
  Superbloque sb = registro_en<Superbloque>(img(), kInicio);
  EXPECT_EQ(sb.numero(Superbloque::cantidad_inodos), 1456);
  // These starts count from the beginning of the partition: 185 + 2 * 1456 = 3097, then 1456
  // inodes of 133 bytes reach 196745, and 1456 blocks of 67 reach 294297.
  EXPECT_EQ(sb.numero(Superbloque::inicio_inodos), 3097);
  EXPECT_EQ(sb.numero(Superbloque::inicio_bloques), 196745);
  EXPECT_EQ(sb.numero(Superbloque::inicio_bitacora), 294297);
  EXPECT_TRUE(ext3_coherente(img(), kInicio));
}

TEST_F(FormatoExt3, ElSuperbloqueLlevaCadaCampoYNadaMas) {
  formatear();
  Superbloque esperado;
  struct {
    const Campo& campo;
    const char* valor;
  } campos[] = {
      {Superbloque::cantidad_inodos, "1456"},      {Superbloque::cantidad_bloques, "1456"},
      {Superbloque::cantidad_logs, "1456"},        {Superbloque::tamano_bloque, "67"},
      {Superbloque::firma_disco, "51493"},         {Superbloque::bloques_libres, "1455"},
      {Superbloque::inodos_libres, "1455"},        {Superbloque::logs_libres, "1456"},
      {Superbloque::fecha_creacion, kFecha},       {Superbloque::fecha_montaje, kFechaNula},
      {Superbloque::fecha_desmontaje, kFechaNula}, {Superbloque::numero_montajes, "0"},
      {Superbloque::inicio_bitacora, "294297"},    {Superbloque::inicio_inodos, "3097"},
      {Superbloque::inicio_bloques, "196745"},     {Superbloque::siguiente_inodo_libre, "2"},
      {Superbloque::siguiente_bloque_libre, "2"},  {Superbloque::siguiente_log_libre, "0"},
  };
  // Filled from an empty record and compared whole, so stray bytes between or after the field
  // values would also fail.
  for (const auto& c : campos) esperado.poner(c.campo, c.valor);
  EXPECT_EQ(registro_en<Superbloque>(img(), kInicio).bytes, esperado.bytes);
}

TEST_F(FormatoExt3, LosMapasSoloMarcanElInodoYElBloqueDeLaRaiz) {
  formatear();
  for (long long desde : {l.bitmap_inodos(), l.bitmap_bloques()}) {
    // The maps use one byte per number, 1 for taken, and the first byte stands for number 1.
    EXPECT_EQ(img()[desde], 1);
    auto inicio = img().begin() + desde;
    EXPECT_EQ(std::count(inicio + 1, inicio + l.n, 0), l.n - 1);
  }
}

TEST_F(FormatoExt3, LaRaizEsUnaCarpetaConPuntoYPuntoPunto) {
  formatear();
  Inodo raiz = registro_en<Inodo>(img(), l.inodo(1));
  Inodo esperado;
  esperado.poner(Inodo::id, "1");
  esperado.poner(Inodo::i_tipo, "dir");
  esperado.poner(Inodo::i_date_mod, kFecha);
  // The length of ". 1\n.. 1\n", 4 + 5 characters. The root is its own parent, so both lines name
  // inode 1.
  esperado.poner(Inodo::i_tam_archivo, "9");
  esperado.poner(Inodo::i_asig_bloques, "1");
  esperado.poner(Inodo::i_time_last_access, kFechaNula);
  esperado.poner(Inodo::i_ctime, kFecha);
  esperado.poner(Inodo::i_block1, "1");
  // Listed one by one because kBloques includes i_block1, which holds 1 here.
  for (const Campo& c : {Inodo::i_block2, Inodo::i_block3, Inodo::i_block4, Inodo::i_Iblock}) {
    esperado.poner(c, "0");
  }
  EXPECT_EQ(raiz.bytes, esperado.bytes);

  Bloque b1 = registro_en<Bloque>(img(), l.bloque(1));
  EXPECT_EQ(b1.texto(Bloque::data), ". 1\n.. 1\n");
  EXPECT_EQ(b1.texto(Bloque::estado), "1");
}

TEST_F(FormatoExt3, LosInodosYBloquesLibresQuedanEnLaFormaLibre) {
  formatear();
  // The first free number, one in the middle and the last one, where a loop that stops early would
  // show.
  for (long long k : {2LL, 700LL, 1456LL}) {
    Inodo i = registro_en<Inodo>(img(), l.inodo(k));
    Inodo esperado;
    // A free inode keeps its number and both dates; its type is left empty, and the sizes and
    // links are "0".
    esperado.poner(Inodo::id, k);
    esperado.poner(Inodo::i_date_mod, kFecha);
    esperado.poner(Inodo::i_tam_archivo, "0");
    esperado.poner(Inodo::i_asig_bloques, "0");
    esperado.poner(Inodo::i_time_last_access, kFechaNula);
    esperado.poner(Inodo::i_ctime, kFecha);
    for (const Campo& c : Inodo::kBloques) esperado.poner(c, "0");
    esperado.poner(Inodo::i_Iblock, "0");
    EXPECT_EQ(i.bytes, esperado.bytes) << k;
    EXPECT_EQ(i.texto(Inodo::i_tipo), "");

    Bloque b = registro_en<Bloque>(img(), l.bloque(k));
    Bloque libre;
    // A free block has only its state written; the data stays blank.
    libre.poner(Bloque::estado, "0");
    EXPECT_EQ(b.bytes, libre.bytes) << k;
  }
}

TEST_F(FormatoExt3, LaBitacoraQuedaEnCerosYLoDemasDelTamanoIntacto) {
  // A byte that is neither 0 nor text marks what the formatter leaves alone. The end of the used
  // area lies 261 bytes before the end of the partition, and those must keep the mark.
  std::fill(img().begin() + kInicio, img().end(), 0xEE);
  formatear();
  auto bitacora = img().begin() + l.log(1);
  auto fin = img().begin() + kInicio + l.usados();
  EXPECT_TRUE(std::all_of(bitacora, fin, [](unsigned char c) { return c == 0; }));
  EXPECT_TRUE(std::all_of(fin, img().end(), [](unsigned char c) { return c == 0xEE; }));
}

TEST_F(FormatoExt3, CadaFechaSeTomaAlConstruirSuRegistro) {
  // The superblock, the root and the free inodes, in that order, each take a date.
  int pedidas = 0;
  {
    Imagen imagen(d.entorno().abrir(d.ctx().g.directorio));
    ext(imagen, kParticion4Mb, kInicio,
        [&] { return "0" + std::to_string(++pedidas) + "/01/01 00:00"; });
  }
  EXPECT_EQ(pedidas, 3);
  EXPECT_EQ(registro_en<Superbloque>(img(), kInicio).texto(Superbloque::fecha_creacion),
            "01/01/01 00:00");
  EXPECT_EQ(registro_en<Inodo>(img(), l.inodo(1)).texto(Inodo::i_ctime), "02/01/01 00:00");
  EXPECT_EQ(registro_en<Inodo>(img(), l.inodo(2)).texto(Inodo::i_ctime), "03/01/01 00:00");
  EXPECT_EQ(registro_en<Inodo>(img(), l.inodo(1456)).texto(Inodo::i_date_mod), "03/01/01 00:00");
}

TEST_F(FormatoExt3, CadaFormateoSumaUnaParticionAlDisco) {
  formatear();
  EXPECT_EQ(registro_en<Disco>(img(), 0).numero(Disco::particiones), 1);
  formatear_en(d, kParticion4Mb, 2097164);  // where it lies after a FAT partition
  // The count in the Disco record grows by one with each run of the formatter, here from 0 to 2.
  EXPECT_EQ(registro_en<Disco>(img(), 0).numero(Disco::particiones), 2);
}

TEST_F(FormatoExt3, ReformatearBorraTodoLoQueHabiaEnLaParticion) {
  formatear();
  std::vector<unsigned char> limpio(img().begin() + kInicio, img().begin() + kInicio + l.usados());
  // Dirties the whole used area, so any byte the formatter fails to write differs from the first
  // result. The fixed date makes both runs comparable.
  std::fill(img().begin() + kInicio, img().begin() + kInicio + l.usados(), 0x41);
  formatear();
  EXPECT_TRUE(std::equal(limpio.begin(), limpio.end(), img().begin() + kInicio));
}

TEST_F(FormatoExt3, UnTamanoSinSitioParaUnInodoOQueNoCabeNoSeEscribe) {
  std::vector<unsigned char> antes = img();
  // One inode needs 185 + 1440 bytes, and this is one byte short.
  EXPECT_THROW(formatear_en(d, 185 + 1439, kInicio), DiscoDanado);
  // The size is valid, but from 3 MB on it would end at 5242814, past the 4194304 bytes of the
  // image.
  EXPECT_THROW(formatear_en(d, kParticion4Mb, 3LL << 20), DiscoDanado);
  EXPECT_EQ(img(), antes);
  EXPECT_EQ(d.salida(), "");
}

TEST(FormatoExt3Grande, UnDiscoDe128MbTiene46603Inodos) {
  RelojFijo reloj;
  DiscoPrueba d(Orden::kNinguna, 128);
  long long tamano = ((128LL << 20) - 132) / 2;
  EXPECT_EQ(tamano, 67108798);
  // The partition has room for 46603 groups of 1440 bytes after the superblock's 185, with 293
  // bytes left over.
  EXPECT_EQ(formatear_en(d, tamano, kInicio), 46603LL * 1440 + 185);
  EXPECT_EQ(registro_en<Superbloque>(d.bytes(), kInicio).numero(Superbloque::cantidad_inodos),
            46603);
  EXPECT_TRUE(ext3_coherente(d.bytes(), kInicio));
}

}  // namespace
}  // namespace tovarn::prueba
