// The fuzzing targets' disk: a base put back from run to run by the pages written or
// patched, and the verifier's verdicts kept by the exact bytes of the image.
#include "support/fuzz_disco.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagen/imagen.h"
#include "support/disco_prueba.h"
#include "support/fuzz_directorio.h"
#include "support/fuzz_sesion.h"
#include "verificador/verificador.h"

namespace tovarn {
namespace {

using prueba::DiscoFuzz;
using prueba::kRutaFuzz;

const std::vector<unsigned char>& base(prueba::Orden orden) {
  static const std::vector<unsigned char> ext3_fat =
      prueba::DiscoPrueba(prueba::Orden::kExt3Fat).bytes();
  static const std::vector<unsigned char> fat_ext3 =
      prueba::DiscoPrueba(prueba::Orden::kFatExt3).bytes();
  return orden == prueba::Orden::kExt3Fat ? ext3_fat : fat_ext3;
}

// One run: a base, what changes it, and whether the run ends with the verifier.
struct Paso {
  const char* que;
  prueba::Orden orden;
  std::string entrada;  // the session's input, none when empty
  long long parche;     // where a byte is patched, -1 for none
  long long fallo_en;   // the session's write that fails having stored half, 0 for none
  bool verificar;
};

// The sessions write reports: the cases run in a fresh working directory.
class DiscoDeFuzz : public ::testing::Test {
  prueba::DirectorioDeTrabajo dir_;
};

// Whatever a run did, the next one starts from exactly its base, also after a write that
// failed having stored half of its bytes and after a change of base.
TEST_F(DiscoDeFuzz, CadaCargaDejaLaBaseExacta) {
  using prueba::Orden;
  const Paso kPasos[] = {
      {"montar y crear en EXT3", Orden::kExt3Fat, "1\n3\nb\n7\nf\nhola\n", -1, 0, true},
      {"otra base, un parche y una sesion", Orden::kFatExt3, "1\n1\nb\n", 2097500, 0, true},
      {"una escritura cortada a medias", Orden::kFatExt3, "1\n1\nb\n", -1, 2, true},
      {"un parche al final de la imagen", Orden::kExt3Fat, "", (4 << 20) - 1, 0, true},
      {"una sesion sin verificar", Orden::kExt3Fat, "1\n3\nc\n", -1, 0, false},
      {"un parche sin sesion", Orden::kFatExt3, "", 77, 0, false},
      {"formatear el disco entero", Orden::kExt3Fat, "4\n1\n1\n2\n2\n2\n1\n1\nz\n10\n3\n1\n2\n9\n",
       -1, 0, true},
      {"vuelta a la primera base", Orden::kExt3Fat, "1\n", -1, 0, true},
  };
  DiscoFuzz disco;
  for (const Paso& p : kPasos) {
    disco.cargar(base(p.orden));
    ASSERT_EQ(disco.entorno().bytes(kRutaFuzz), base(p.orden)) << p.que;
    if (p.parche >= 0) disco.parchear(static_cast<std::uint64_t>(p.parche), "zz");
    if (!p.entrada.empty()) {
      disco.entorno().fallar_escritura = p.fallo_en;
      EXPECT_EQ(prueba::correr_sesion(disco.entorno(), p.entrada).fallo, "") << p.que;
      disco.entorno().fallar_escritura = 0;
    }
    EXPECT_NE(disco.entorno().bytes(kRutaFuzz), base(p.orden)) << p.que;
    if (p.verificar) {
      std::string informe;
      std::string fallo;
      disco.verificar(informe, fallo);
      EXPECT_EQ(fallo, "") << p.que;
    }
  }
  disco.cargar(base(Orden::kFatExt3));
  EXPECT_EQ(disco.entorno().bytes(kRutaFuzz), base(Orden::kFatExt3));
}

// The verdict on an image, the first time or kept, is the verifier's own on those bytes:
// a byte of difference anywhere is another image.
TEST_F(DiscoDeFuzz, ElVeredictoEsElDelVerificadorSobreEsosMismosBytes) {
  struct Caso {
    const char* que;
    long long byte;  // changed, -1 for none
    char valor;
  };
  // 180: a digit of the EXT3 superblock's inodos_libres; 2200000: the FAT journal's free slots;
  // 4000000: past the partitions.
  const Caso kCasos[] = {{"la base", -1, 0},
                         {"el superbloque", 180, '7'},
                         {"la base otra vez", -1, 0},
                         {"el mismo byte del superbloque con otro valor", 180, '8'},
                         {"una ranura FAT libre", 2200000, '7'},
                         {"tras las particiones", 4000000, '7'},
                         {"el superbloque otra vez", 180, '7'}};
  DiscoFuzz disco;
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    for (const Caso& c : kCasos) {
      std::vector<unsigned char> bytes = base(prueba::Orden::kExt3Fat);
      disco.cargar(base(prueba::Orden::kExt3Fat));
      if (c.byte >= 0) {
        bytes[static_cast<std::size_t>(c.byte)] = static_cast<unsigned char>(c.valor);
        disco.parchear(static_cast<std::uint64_t>(c.byte), std::string(1, c.valor));
      }
      std::string informe;
      std::string fallo;
      const int estado = disco.verificar(informe, fallo);

      EntornoMemoria solo;
      solo.bytes(kRutaFuzz) = bytes;
      std::string informe_solo;
      std::string fallo_solo;
      EXPECT_EQ(estado, prueba::verificar_sesion(solo, informe_solo, fallo_solo)) << c.que;
      EXPECT_EQ(informe, informe_solo) << c.que;
      EXPECT_EQ(fallo, "") << c.que;
      EXPECT_EQ(fallo_solo, "") << c.que;
    }
  }
}

}  // namespace
}  // namespace tovarn
