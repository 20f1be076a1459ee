// Reading a FAT table in large chunks and handing on its used records.
#include "fat/recorrido_tabla.h"

#include <algorithm>
#include <vector>

#include "disk/mbr.h"
#include "fat/layout.h"
#include "shell/ayudas.h"

namespace tovarn {

namespace {

constexpr long long kRegistrosPorLectura = (1 << 20) / Tabla::kTamano;

}  // namespace

void FATrecorrer_tabla(Contexto& ctx, int selector, const Disco& disco,
                       const std::function<bool(long long, const Tabla&)>& visita) {
  set_disco(ctx, disco.texto(Disco::nombre));
  Imagen img(ctx.entorno.abrir(ctx.g.directorio));
  Particion p = ubicar_particion(img, selector);
  if (p.sistema != SistemaArchivos::kFat) throw DiscoDanado("la particion no es FAT");
  Boot boot;
  FatLayout l = abrir_fat(img, p.inicio, &boot);
  long long por_ver = boot.numero(Boot::tablas_usadas);
  std::vector<unsigned char> buf;
  for (long long k = 1; k <= l.n && por_ver > 0; k += kRegistrosPorLectura) {
    long long cuantos = std::min(kRegistrosPorLectura, l.n - k + 1);
    buf.resize(static_cast<std::size_t>(cuantos * Tabla::kTamano));
    img.leer(l.tabla(k), buf);
    for (long long i = 0; i < cuantos && por_ver > 0; ++i) {
      Tabla t;
      std::copy_n(buf.begin() + i * Tabla::kTamano, Tabla::kTamano, t.bytes.begin());
      if (t.numero(Tabla::estado) == 0) continue;
      --por_ver;
      if (!visita(k + i, t)) return;
    }
  }
}

}  // namespace tovarn
