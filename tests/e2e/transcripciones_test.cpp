// Transcripts: every tests/e2e/cases/NAME.in is given to the real program as its input
// in a fresh directory, and its whole standard output must equal NAME.out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ejecucion.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> casos() {
  std::vector<std::string> nombres;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception while the tests are being registered.
  for (const auto& e : fs::directory_iterator(TOVARN_E2E_CASES, ec)) {
    if (e.path().extension() == ".in") nombres.push_back(e.path().stem().string());
  }
  // Directory order is unspecified; sorting keeps the test order stable.
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

std::string leer(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class Transcripcion : public ::testing::TestWithParam<std::string> {};
// Without this, GoogleTest reports a failure when casos() returns no names.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Transcripcion);

TEST_P(Transcripcion, LaSalidaEsLaEsperada) {
  const std::string base = (fs::path(TOVARN_E2E_CASES) / GetParam()).string();
  const fs::path esperado = base + ".out";
  // Stops here because leer gives an empty string for a file it cannot open, which would hide the
  // real cause.
  ASSERT_TRUE(fs::exists(esperado)) << "falta " << esperado;
  Ejecucion r = ejecutar(leer(base + ".in"));
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.salida, leer(esperado));
}

// GoogleTest accepts only letters, digits and underscores here, so "a-b" becomes "a_b". Names must
// stay unique after that: "a-b" and "a_b" cannot both be cases.
std::string nombre_de_prueba(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param;
  std::replace_if(
      n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return n;
}

INSTANTIATE_TEST_SUITE_P(Casos, Transcripcion, ::testing::ValuesIn(casos()), nombre_de_prueba);

}  // namespace
}  // namespace tovarn::prueba
