// The image laid over a disk's, opened apart: a scan of it skips what the base knows to
// be zeros but never a page written over, and sees in place only what is as it reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagen/imagen_memoria.h"
#include "reparacion/superposicion.h"

namespace tovarn {
namespace {

constexpr long long kPagina = 4096;
constexpr const char* kRuta = "sistema/dk";

// An image of 8 pages, only page 2 of which holds bytes other than zero (the rest holes),
// with pages `escritas` written over (one byte each, at their middle).
struct Capa {
  EntornoMemoria entorno;
  Imagen base;
  EntornoSuperpuesto capa;
  Imagen aparte;

  explicit Capa(const std::vector<long long>& escritas)
      : base(abrir_base(entorno)), capa(base, kRuta), aparte(capa.abrir(kRuta)) {
    for (long long p : escritas) {
      const unsigned char b = 0x5a;
      capa.escribir(static_cast<std::uint64_t>(p * kPagina + kPagina / 2), &b, 1);
    }
  }

  static Imagen abrir_base(EntornoMemoria& e) {
    e.con_huecos = true;
    e.bytes(kRuta).assign(8 * kPagina, 0);
    e.bytes(kRuta)[2 * kPagina + 7] = 1;
    return Imagen(e.abrir(kRuta));
  }

  // The stretches a scan of the whole image visits, as [desde, hasta) in pages.
  std::vector<std::pair<long long, long long>> tramos() {
    std::vector<std::pair<long long, long long>> r;
    const long long fin = static_cast<long long>(aparte.tamano());
    for (long long p = 0; p < fin;) {
      const Imagen::Tramo t = aparte.con_datos(p, fin);
      if (t.desde == fin) break;
      r.push_back({t.desde / kPagina, (t.hasta + kPagina - 1) / kPagina});
      p = t.hasta;
    }
    return r;
  }
};

using Tramos = std::vector<std::pair<long long, long long>>;

TEST(ImagenSuperpuesta, UnaPaginaEscritaCuentaComoDatosAunqueLaBaseTengaUnHueco) {
  struct Caso {
    std::vector<long long> escritas;
    Tramos tramos;
  };
  const std::vector<Caso> casos = {
      {{}, {{2, 3}}},          {{5}, {{2, 3}, {5, 6}}},
      {{0}, {{0, 1}, {2, 3}}}, {{1, 7}, {{1, 2}, {2, 3}, {7, 8}}},
      {{2}, {{2, 3}}},
  };
  for (const Caso& c : casos) {
    Capa capa(c.escritas);
    EXPECT_EQ(capa.tramos(), c.tramos)
        << "pages written over: " << ::testing::PrintToString(c.escritas);
  }
}

TEST(ImagenSuperpuesta, SeVeEnSuSitioSoloLoQueSeLeeIgual) {
  Capa c({5});
  // Untouched: the base's own bytes.
  EXPECT_EQ(c.aparte.ver(2 * kPagina, 16), c.entorno.bytes(kRuta).data() + 2 * kPagina);
  // Inside the page written over: the page as written.
  const unsigned char* dentro = c.aparte.ver(5 * kPagina + kPagina / 2, 1);
  ASSERT_NE(dentro, nullptr);
  EXPECT_EQ(*dentro, 0x5a);
  // Across its edge: no view, and a read gives both sides as they read.
  EXPECT_EQ(c.aparte.ver(5 * kPagina - 8, 2 * kPagina), nullptr);
  std::vector<unsigned char> copia(static_cast<std::size_t>(2 * kPagina));
  c.aparte.leer(5 * kPagina - 8, copia);
  EXPECT_EQ(copia[8 + kPagina / 2], 0x5a);
  EXPECT_EQ(c.entorno.bytes(kRuta)[5 * kPagina + kPagina / 2], 0) << "the base is not written";
}

}  // namespace
}  // namespace tovarn
