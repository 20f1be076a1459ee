// Telling a continuation chain that comes back to an inode it met, however long the
// chain has grown before.
#include <gtest/gtest.h>

#include <vector>

#include "ext3/cadena.h"

namespace tovarn::prueba {
namespace {

struct CasoVueltas {
  long long largo;   // distinct inodes met before the repeat
  long long vuelta;  // the one met again (1..largo)
};

TEST(VistasCadenaExt3, UnInodoRepetidoSeVeSoloAlVolverAEl) {
  const std::vector<CasoVueltas> casos = {
      {1, 1}, {2, 1}, {32, 1}, {32, 32}, {33, 1}, {33, 33}, {100, 1}, {100, 50}, {100, 100},
  };
  for (const CasoVueltas& c : casos) {
    SCOPED_TRACE(::testing::Message() << "largo " << c.largo << " vuelta " << c.vuelta);
    VistasCadena vistas;
    for (long long k = 1; k <= c.largo; ++k) ASSERT_TRUE(vistas.nueva(7 * k));
    EXPECT_FALSE(vistas.nueva(7 * c.vuelta));
    EXPECT_TRUE(vistas.nueva(7 * (c.largo + 1)));
  }
}

}  // namespace
}  // namespace tovarn::prueba
