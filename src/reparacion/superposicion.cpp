// The image laid over a disk's image: written pages kept in memory.
#include "reparacion/superposicion.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace tovarn {

namespace {

// Lets a repair change a disk's image without touching it: a write first copies the 4096-byte page
// it lands in, then changes the copy, while reads mix those copies with the base. The files handed
// out by `abrir` keep no bytes of their own; each checks its range and passes the call on, so they
// all see one map of pages. At the end `escritos` compares the copies with the base bytes kept
// beside them, and `volcar` sends the differences to a real image.
class ArchivoSuperpuesto : public ArchivoImagen {
 public:
  explicit ArchivoSuperpuesto(EntornoSuperpuesto& entorno) : entorno_(entorno) {}
  std::uint64_t tamano() const override { return entorno_.tamano(); }
  // The offset is compared first so that the subtraction cannot wrap below zero, and `offset + n`,
  // which could overflow, is never computed. In an image of 10000 bytes, offset 9990 takes at most
  // n = 10.
  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
    if (offset > tamano() || n > tamano() - offset) return false;
    entorno_.leer(offset, destino, n);
    return true;
  }
  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override {
    if (offset > tamano() || n > tamano() - offset) return false;
    entorno_.escribir(offset, origen, n);
    return true;
  }
  bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) override {
    if (offset > tamano() || n > tamano() - offset) return false;
    vista = entorno_.ver(offset, n);
    return true;
  }
  void soltar_vista(std::uint64_t offset, std::size_t n) override {
    entorno_.soltar_vista(offset, n);
  }
  void anticipar(std::uint64_t offset, std::size_t n) override { entorno_.anticipar(offset, n); }
  Tramo con_datos(std::uint64_t offset) override { return entorno_.con_datos(offset); }

 private:
  EntornoSuperpuesto& entorno_;
};

class ReservaSuperpuesta : public ReservaImagen {};

}  // namespace

EntornoSuperpuesto::EntornoSuperpuesto(Imagen& base, std::string ruta)
    : base_(base), ruta_(std::move(ruta)) {}

Reserva EntornoSuperpuesto::reservar(const std::string& ruta) {
  if (ruta != ruta_) return {};
  return {EstadoReserva::kTomada, std::make_unique<ReservaSuperpuesta>()};
}

std::unique_ptr<ArchivoImagen> EntornoSuperpuesto::abrir(const std::string& ruta,
                                                         Apertura& estado) {
  if (ruta != ruta_) {
    estado = Apertura::kNoExiste;
    return nullptr;
  }
  estado = Apertura::kAbierta;
  return std::make_unique<ArchivoSuperpuesto>(*this);
}

// Both copies come from a single read, taken before the page enters the map, so a read that throws
// leaves no half-made page behind. The map never moves its elements, so the reference stays good
// while other pages are added. `numero` must start inside the image.
EntornoSuperpuesto::Pagina& EntornoSuperpuesto::pagina(std::uint64_t numero) {
  auto it = paginas_.find(numero);
  if (it != paginas_.end()) return it->second;
  const std::uint64_t desde = numero * kPagina;
  // The last page may be short: in an image of 10000 bytes, page 2 starts at 8192 and holds 1808
  // bytes. Nothing past the image's end is then read or compared.
  const std::size_t largo = static_cast<std::size_t>(std::min(kPagina, tamano() - desde));
  Pagina p;
  p.base.resize(largo);
  base_.leer(static_cast<long long>(desde), p.base);
  p.datos = p.base;
  return paginas_.emplace(numero, std::move(p)).first->second;
}

void EntornoSuperpuesto::leer(std::uint64_t offset, unsigned char* destino, std::size_t n) {
  while (n > 0) {
    const std::uint64_t numero = offset / kPagina;
    const std::size_t dentro = static_cast<std::size_t>(offset % kPagina);
    auto it = paginas_.find(numero);
    std::size_t k;
    if (it == paginas_.end()) {
      // The base is read straight, up to the next page written over.
      auto siguiente = paginas_.lower_bound(numero);
      // This page is not in the map, so `lower_bound` gives a later one. With offset 5000, n 10000
      // and only page 3 kept, `hasta` is 12288: 7288 bytes come from the base and the last 2712
      // from the page.
      std::uint64_t hasta = siguiente == paginas_.end() ? offset + n : siguiente->first * kPagina;
      k = static_cast<std::size_t>(std::min<std::uint64_t>(n, hasta - offset));
      base_.leer(static_cast<long long>(offset), std::span<unsigned char>(destino, k));
    } else {
      k = std::min(n, it->second.datos.size() - dentro);
      std::memcpy(destino, it->second.datos.data() + dentro, k);
    }
    offset += k;
    destino += k;
    n -= k;
  }
}

// A view taken from the base does not show what is written later, since the write goes to a page
// copy; ask for it again after writing. The empty range leaves first because `offset + n - 1`
// would wrap at offset 0.
const unsigned char* EntornoSuperpuesto::ver(std::uint64_t offset, std::size_t n) {
  if (n == 0) return nullptr;
  const std::uint64_t primera = offset / kPagina;
  const std::uint64_t ultima = (offset + n - 1) / kPagina;
  auto it = paginas_.lower_bound(primera);
  if (it == paginas_.end() || it->first > ultima) {
    return base_.ver(static_cast<long long>(offset), static_cast<long long>(n));
  }
  // Bytes written over are seen in place only inside one page.
  if (primera != ultima) return nullptr;
  return it->second.datos.data() + offset % kPagina;
}

// Passed to the base even when the view came from a page copy; the copy itself stays in memory as
// long as the environment.
void EntornoSuperpuesto::soltar_vista(std::uint64_t offset, std::size_t n) {
  base_.soltar_vista(static_cast<long long>(offset), static_cast<long long>(n));
}

void EntornoSuperpuesto::anticipar(std::uint64_t offset, std::size_t n) {
  base_.anticipar(static_cast<long long>(offset), static_cast<long long>(n));
}

ArchivoImagen::Tramo EntornoSuperpuesto::con_datos(std::uint64_t offset) {
  if (offset >= tamano()) return {tamano(), tamano()};
  const Imagen::Tramo t =
      base_.con_datos(static_cast<long long>(offset), static_cast<long long>(tamano()));
  const auto desde = static_cast<std::uint64_t>(t.desde);
  // A page written over before the base's next data holds data of its own.
  auto it = paginas_.lower_bound(offset / kPagina);
  if (it != paginas_.end()) {
    // The page may start before the offset asked for, so the stretch is cut to begin there: with
    // offset 5000, page 1 kept and base data starting at 20000, the result is 5000 to 8192.
    const std::uint64_t inicio = std::max(offset, it->first * kPagina);
    if (inicio < desde) return {inicio, it->first * kPagina + it->second.datos.size()};
  }
  return {desde, static_cast<std::uint64_t>(t.hasta)};
}

void EntornoSuperpuesto::escribir(std::uint64_t offset, const unsigned char* origen,
                                  std::size_t n) {
  while (n > 0) {
    // The page is loaded even when the write covers it whole, because `escritos` needs the base
    // bytes to compare with.
    Pagina& p = pagina(offset / kPagina);
    const std::size_t dentro = static_cast<std::size_t>(offset % kPagina);
    const std::size_t k = std::min(n, p.datos.size() - dentro);
    std::memcpy(p.datos.data() + dentro, origen, k);
    offset += k;
    origen += k;
    n -= k;
  }
}

std::vector<std::pair<long long, std::vector<unsigned char>>> EntornoSuperpuesto::escritos() const {
  std::vector<std::pair<long long, std::vector<unsigned char>>> runs;
  long long fin = -1;            // where the last run ends
  std::uint64_t pagina_fin = 0;  // the page it ends in
  for (const auto& [numero, p] : paginas_) {
    const long long desde = static_cast<long long>(numero * kPagina);
    for (std::size_t i = 0; i < p.datos.size(); ++i) {
      if (p.datos[i] == p.base[i]) continue;
      const long long at = desde + static_cast<long long>(i);
      // A short stretch of unchanged bytes between two changes goes along, when the
      // pages kept hold it: a record changed in two places is then written at once.
      const bool juntar = fin >= 0 && at - fin <= static_cast<long long>(kHueco) &&
                          (numero == pagina_fin || numero == pagina_fin + 1);
      // `fin` starts at -1, which no offset equals, so the first change opens a run. With bytes
      // 100 to 103 and 110 changed, `fin` is 104 at the second change: the 6 bytes between are
      // read in and one run of 11 bytes at 100 results.
      if (at != fin && !juntar) {
        runs.push_back({at, {}});
      } else if (at != fin) {
        std::vector<unsigned char> hueco(static_cast<std::size_t>(at - fin));
        // The cast is harmless to the loop: `leer` only looks pages up and adds none, so the map
        // being walked stays as it is.
        const_cast<EntornoSuperpuesto*>(this)->leer(static_cast<std::uint64_t>(fin), hueco.data(),
                                                    hueco.size());
        runs.back().second.insert(runs.back().second.end(), hueco.begin(), hueco.end());
      }
      runs.back().second.push_back(p.datos[i]);
      fin = at + 1;
      pagina_fin = numero;
    }
  }
  return runs;
}

void EntornoSuperpuesto::volcar(Imagen& destino,
                                const std::vector<std::pair<long long, long long>>& ultimos) const {
  auto runs = escritos();
  auto en_ultimos = [&](long long at) {
    for (const auto& [desde, largo] : ultimos) {
      if (at >= desde && at < desde + largo) return true;
    }
    return false;
  };
  // Writes the bytes of the runs for which `tomar(at)` holds, joined where consecutive.
  auto escribir_si = [&](const std::function<bool(long long)>& tomar) {
    for (const auto& [desde, bytes] : runs) {
      std::size_t i = 0;
      while (i < bytes.size()) {
        if (!tomar(desde + static_cast<long long>(i))) {
          ++i;
          continue;
        }
        // Extends to the longest stretch taken, so one run may go out in pieces. A run of 10 bytes
        // at 100 with the range (104, 3) in `ultimos` gives 100 to 103 and 107 to 109 in the first
        // pass, then 104 to 106.
        std::size_t j = i;
        while (j < bytes.size() && tomar(desde + static_cast<long long>(j))) ++j;
        destino.escribir(desde + static_cast<long long>(i),
                         std::span<const unsigned char>(bytes.data() + i, j - i));
        i = j;
      }
    }
  };
  // With `ultimos` empty this pass writes everything.
  escribir_si([&](long long at) { return !en_ultimos(at); });
  for (const auto& [desde, largo] : ultimos) {
    escribir_si([&, d = desde, l = largo](long long at) { return at >= d && at < d + l; });
  }
}

}  // namespace tovarn
