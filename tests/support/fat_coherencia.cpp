// Checking a FAT partition's invariants straight from an image's bytes.
#include "support/fat_coherencia.h"

#include <string>

#include "registros/fat_layout.h"
#include "registros/fat.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {

namespace {

// The whole record is returned as text, default bytes included, so that a free entry can be
// compared byte for byte and not just by its `estado`.
std::string texto_libre_tabla() {
  Tabla t;
  t.poner(Tabla::estado, "0");
  t.poner(Tabla::primer_bloque, "-1");
  return std::string(t.bytes.begin(), t.bytes.end());
}

std::string texto_libre_datos() {
  Datos d;
  d.poner(Datos::estado, "0");
  d.poner(Datos::siguiente, "0");
  return std::string(d.bytes.begin(), d.bytes.end());
}

// Serves both regions, since Tabla and Datos alike offer `estado`, `numero` and `bytes`. Record k
// sits at index k - 1, as records are numbered from 1.
template <class R>
::testing::AssertionResult region_coherente(const char* que, const std::vector<R>& registros,
                                            long long usados, long long libres, long long siguiente,
                                            const std::string& libre) {
  const long long n = static_cast<long long>(registros.size());
  if (usados + libres != n) {
    return ::testing::AssertionFailure()
           << que << ": usados " << usados << " + libres " << libres << " != n " << n;
  }
  long long en_uso = 0;
  // 0 means no free record. With records used, free, used, free the loop ends with `en_uso` 2 and
  // `menor` 2, so the boot record must say 2 used, 2 free, next free 2.
  long long menor = 0;
  for (long long k = 1; k <= n; ++k) {
    const R& r = registros[static_cast<std::size_t>(k - 1)];
    if (r.numero(R::estado) != 0) {
      ++en_uso;
      continue;
    }
    if (menor == 0) menor = k;
    if (std::string(r.bytes.begin(), r.bytes.end()) != libre) {
      return ::testing::AssertionFailure()
             << que << ": el registro libre " << k << " no tiene los bytes de un registro libre";
    }
  }
  // The sum was checked against n above, so a right used counter proves the free one too.
  if (en_uso != usados) {
    return ::testing::AssertionFailure()
           << que << ": el boot cuenta " << usados << " usados y hay " << en_uso;
  }
  if (siguiente != menor) {
    return ::testing::AssertionFailure()
           << que << ": siguiente libre " << siguiente << ", el menor libre es " << menor;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult FatCoherente(const std::vector<unsigned char>& imagen,
                                        long long inicio) {
  Boot boot = registro_en<Boot>(imagen, inicio);
  // The record count is derived from the partition's size, not taken from the counters, which are
  // under test.
  FatLayout l =
      FatLayout::para(inicio, FatLayout::n_para_tamano(boot.numero(Boot::tamano_sistema)));
  if (!l.n) return ::testing::AssertionFailure() << "particion FAT sin registros";
  std::vector<Tabla> tablas;
  std::vector<Datos> datos;
  for (long long k = 1; k <= l.n; ++k) {
    tablas.push_back(registro_en<Tabla>(imagen, l.tabla(k)));
    datos.push_back(registro_en<Datos>(imagen, l.datos(k)));
  }
  auto r = region_coherente("tabla", tablas, boot.numero(Boot::tablas_usadas),
                            boot.numero(Boot::tablas_libres),
                            boot.numero(Boot::siguiente_tabla_libre), texto_libre_tabla());
  if (!r) return r;
  r = region_coherente("datos", datos, boot.numero(Boot::bloques_usados),
                       boot.numero(Boot::bloques_libres), boot.numero(Boot::siguiente_bloque_libre),
                       texto_libre_datos());
  if (!r) return r;

  // Holds the entry that owns each block, 0 for none. Blocks index it directly, hence n + 1 slots
  // with slot 0 unused.
  std::vector<int> dueno(static_cast<std::size_t>(l.n + 1), 0);
  for (long long t = 1; t <= l.n; ++t) {
    const Tabla& e = tablas[static_cast<std::size_t>(t - 1)];
    // A first block of -1 marks an entry without a chain; a first block of 0 gives an empty one,
    // and the loop below does not run.
    if (e.numero(Tabla::estado) == 0 || e.numero(Tabla::primer_bloque) == -1) continue;
    for (long long k = e.numero(Tabla::primer_bloque); k != 0;) {
      // Must come before the indexing below, because the link is read from the image and can hold
      // any number.
      if (k < 1 || k > l.n) {
        return ::testing::AssertionFailure() << "la entrada " << t << " enlaza al bloque " << k;
      }
      const Datos& d = datos[static_cast<std::size_t>(k - 1)];
      // An owner already set means two chains share the block or one chain loops: with links 2, 5,
      // 2 the second visit to 2 fails here, so a walk takes at most n steps.
      if (dueno[static_cast<std::size_t>(k)] != 0 || d.numero(Datos::estado) == 0 ||
          d.numero(Datos::id) != k) {
        return ::testing::AssertionFailure() << "el bloque " << k << " de la entrada " << t
                                             << " esta libre, repetido o mal numerado";
      }
      dueno[static_cast<std::size_t>(k)] = static_cast<int>(t);
      k = d.numero(Datos::siguiente);
    }
  }
  // The walks cover blocks reached from entries; this pass finds the opposite case, a block marked
  // used that no entry reaches.
  for (long long k = 1; k <= l.n; ++k) {
    if (datos[static_cast<std::size_t>(k - 1)].numero(Datos::estado) != 0 &&
        dueno[static_cast<std::size_t>(k)] == 0) {
      return ::testing::AssertionFailure() << "el bloque usado " << k << " no es de ninguna cadena";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tovarn::prueba
