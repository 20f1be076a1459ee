// Putting a base image back by its changed pages, and the verdicts kept by image bytes.
#include "support/fuzz_disco.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>

#include "menus/verificar.h"
#include "support/fuzz_sesion.h"

namespace tovarn::prueba {

namespace {

// Compared in words out of the sanitizers' sight (both ranges lie inside images of the
// same size by construction), and not with memcmp, whose operands the fuzzer would take
// as hints for its mutations: these are image bytes, not the program's comparisons.
__attribute__((no_sanitize("address", "undefined"))) bool iguales(const unsigned char* a,
                                                                  const unsigned char* b,
                                                                  std::size_t n) {
  std::size_t i = 0;
  // Eight words are XORed and the results ORed into `d`, which stays 0 only if all 64 bytes match,
  // so each chunk costs one branch. Copying with memcpy lets the ranges start at any alignment.
  for (; i + 64 <= n; i += 64) {
    std::uint64_t x[8];
    std::uint64_t y[8];
    std::memcpy(x, a + i, 64);
    std::memcpy(y, b + i, 64);
    std::uint64_t d = 0;
    for (int k = 0; k < 8; ++k) d |= x[k] ^ y[k];
    if (d != 0) return false;
  }
  // Compares the tail byte by byte: for n = 100, one chunk of 64 and then 36 bytes.
  for (; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The same against zeros, reading one range only.
__attribute__((no_sanitize("address", "undefined"))) bool en_cero(const unsigned char* a,
                                                                  std::size_t n) {
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    std::uint64_t x[8];
    std::memcpy(x, a + i, 64);
    std::uint64_t d = 0;
    for (int k = 0; k < 8; ++k) d |= x[k];
    if (d != 0) return false;
  }
  for (; i < n; ++i) {
    if (a[i] != 0) return false;
  }
  return true;
}

}  // namespace

DiscoFuzz::Veredictos::Veredictos() : entradas_(kEntradas), texto_(kTexto) {}

// Only the marks and counts are reset. The memory stays taken, and the old text is simply written
// over later.
void DiscoFuzz::Veredictos::vaciar() {
  for (Entrada& e : entradas_) e.usada = false;
  usado_ = 0;
  usadas_ = 0;
}

bool DiscoFuzz::Veredictos::buscar(std::string_view clave, int& estado,
                                   std::string& informe) const {
  const std::size_t hash = std::hash<std::string_view>{}(clave);
  // Linear probing: kEntradas is a power of two, so the mask wraps slot 32767 round to 0. The loop
  // ends because guardar fills at most half of the slots.
  for (std::size_t i = hash & (kEntradas - 1);; i = (i + 1) & (kEntradas - 1)) {
    const Entrada& e = entradas_[i];
    // An unused slot proves the key absent, since entries are dropped all together and no gap can
    // open inside a probe run.
    if (!e.usada) return false;
    // Hash and length are cheap filters; the full key is compared last, so two images with equal
    // hashes cannot share a verdict.
    if (e.hash != hash || e.largo_clave != clave.size() ||
        std::string_view(texto_.data() + e.desde, e.largo_clave) != clave) {
      continue;
    }
    estado = e.estado;
    informe.assign(texto_.data() + e.desde + e.largo_clave, e.largo_informe);
    return true;
  }
}

void DiscoFuzz::Veredictos::guardar(std::string_view clave, int estado, std::string_view informe) {
  const std::size_t largo = clave.size() + informe.size();
  if (largo > kTexto / 4) return;  // too large to be worth its room
  // Must precede the slot search, because emptying changes which slots are in use. With 10 MiB
  // taken, a 2.5 MiB verdict would pass the 12 MiB limit, so everything goes; the limit of a
  // quarter above ensures it then fits.
  if (usadas_ >= kMaxUsadas || usado_ + largo > kTexto) vaciar();
  const std::size_t hash = std::hash<std::string_view>{}(clave);
  // No search for an equal key is made: verificar stores a verdict only after buscar has missed.
  std::size_t i = hash & (kEntradas - 1);
  while (entradas_[i].usada) i = (i + 1) & (kEntradas - 1);
  std::memcpy(texto_.data() + usado_, clave.data(), clave.size());
  std::memcpy(texto_.data() + usado_ + clave.size(), informe.data(), informe.size());
  entradas_[i] = {hash,
                  usado_,
                  static_cast<std::uint32_t>(clave.size()),
                  static_cast<std::uint32_t>(informe.size()),
                  estado,
                  true};
  usado_ += largo;
  ++usadas_;
}

DiscoFuzz::DiscoFuzz() {
  entorno_.reportes_sin_archivo = true;
  // Without these notes, cargar and armar_clave would not know which pages a session wrote.
  entorno_.anotar_escritas = true;
  // Room for the bookkeeping of most runs, taken once.
  clave_.reserve(std::size_t{64} << 10);
  tocadas_.reserve(std::size_t{4} << 10);
  entorno_.paginas_escritas.reserve(std::size_t{4} << 10);
}

// Computed once per ordered pair and kept by address. Both bases must have the same size, which
// cargar checks before asking. The returned reference survives later insertions, as map nodes do
// not move.
const std::vector<std::uint64_t>& DiscoFuzz::entre_bases(const std::vector<unsigned char>& a,
                                                         const std::vector<unsigned char>& b) {
  auto [it, nueva] = entre_bases_.try_emplace({&a, &b});
  if (nueva) {
    for (std::size_t desde = 0; desde < a.size(); desde += kPagina) {
      const std::size_t n = std::min(kPagina, a.size() - desde);
      if (!iguales(a.data() + desde, b.data() + desde, n)) it->second.push_back(desde / kPagina);
    }
  }
  return it->second;
}

const std::vector<bool>& DiscoFuzz::paginas_en_cero(const std::vector<unsigned char>& base) {
  auto [it, nueva] = en_cero_.try_emplace(&base);
  if (nueva) {
    for (std::size_t desde = 0; desde < base.size(); desde += kPagina) {
      it->second.push_back(en_cero(base.data() + desde, std::min(kPagina, base.size() - desde)));
    }
  }
  return it->second;
}

bool DiscoFuzz::al_dia() {
  // A missing or resized image cannot be described by noted pages, so cargar then copies the whole
  // base and verificar skips the kept verdicts.
  return base_ != nullptr && entorno_.existe(kRutaFuzz) &&
         entorno_.bytes(kRutaFuzz).size() == base_->size();
}

const std::vector<std::uint64_t>& DiscoFuzz::tocadas() {
  std::vector<std::uint64_t>& escritas = entorno_.paginas_escritas;
  // Moves the environment's notes into `tocadas_`, where parchear has put its own pages, and
  // clears them so that each is merged once.
  if (!escritas.empty()) {
    tocadas_.insert(tocadas_.end(), escritas.begin(), escritas.end());
    escritas.clear();
    std::sort(tocadas_.begin(), tocadas_.end());
    tocadas_.erase(std::unique(tocadas_.begin(), tocadas_.end()), tocadas_.end());
  }
  return tocadas_;
}

void DiscoFuzz::armar_clave() {
  const std::vector<unsigned char>& bytes = entorno_.bytes(kRutaFuzz);
  const std::vector<unsigned char>& base = *base_;
  const auto direccion = reinterpret_cast<std::uintptr_t>(base_);
  // The address leads the key because the same differences over another base make another image.
  clave_.assign(reinterpret_cast<const char*>(&direccion), sizeof direccion);
  const std::vector<bool>& ceros = paginas_en_cero(base);
  for (std::uint64_t p : tocadas()) {
    const std::size_t desde = static_cast<std::size_t>(p) * kPagina;
    // The pages are sorted, so all later ones lie past the end too.
    if (desde >= bytes.size()) break;
    const std::size_t hasta = std::min(bytes.size(), desde + kPagina);
    // A page written back to its base's bytes adds nothing, so it does not hide an equal image.
    if (ceros[p] ? en_cero(bytes.data() + desde, hasta - desde)
                 : iguales(bytes.data() + desde, base.data() + desde, hasta - desde)) {
      continue;
    }
    // One changed byte in a full block adds 68 bytes to the key: 4 of position and the block's 64.
    for (std::size_t b = desde; b < hasta; b += kBloque) {
      const std::size_t n = std::min(kBloque, hasta - b);
      if (iguales(bytes.data() + b, base.data() + b, n)) continue;
      const auto posicion = static_cast<std::uint32_t>(b);
      clave_.append(reinterpret_cast<const char*>(&posicion), sizeof posicion);
      clave_.append(reinterpret_cast<const char*>(bytes.data() + b), n);
    }
  }
}

void DiscoFuzz::cargar(const std::vector<unsigned char>& base) {
  std::vector<unsigned char>& bytes = entorno_.bytes(kRutaFuzz);
  // The quick path needs the old base and its notes, so both are replaced only at the end.
  if (al_dia() && base_->size() == base.size()) {
    auto copiar = [&](std::uint64_t p) {
      const std::size_t desde = static_cast<std::size_t>(p) * kPagina;
      if (desde >= base.size()) return;
      const std::size_t n = std::min(kPagina, base.size() - desde);
      std::memcpy(bytes.data() + desde, base.data() + desde, n);
    };
    for (std::uint64_t p : tocadas()) copiar(p);
    // Touched pages already hold the new base; untouched ones still hold the old, and differ from
    // the new just in these pages.
    if (base_ != &base) {
      for (std::uint64_t p : entre_bases(*base_, base)) copiar(p);
    }
  } else {
    bytes = base;
  }
  base_ = &base;
  // Both lists are cleared, also after a full copy, or old notes would be charged to the next run.
  tocadas_.clear();
  entorno_.paginas_escritas.clear();
}

void DiscoFuzz::parchear(std::uint64_t offset, std::string_view parche) {
  std::vector<unsigned char>& bytes = entorno_.bytes(kRutaFuzz);
  if (offset >= bytes.size()) return;
  const std::size_t n = std::min<std::size_t>(parche.size(), bytes.size() - offset);
  // With offset 0 and no bytes, offset + n - 1 below would wrap to a huge page number.
  if (n == 0) return;
  std::memcpy(bytes.data() + offset, parche.data(), n);
  // The patch bypasses the environment, so its pages are noted by hand. Two bytes starting on a
  // page's last byte note that page and the next.
  for (std::uint64_t p = offset / kPagina; p <= (offset + n - 1) / kPagina; ++p) {
    tocadas_.push_back(p);
  }
  std::sort(tocadas_.begin(), tocadas_.end());
  tocadas_.erase(std::unique(tocadas_.begin(), tocadas_.end()), tocadas_.end());
}

int DiscoFuzz::verificar(std::string& informe, std::string& fallo) {
  if (!al_dia()) return verificar_sesion(entorno_, informe, fallo);
  armar_clave();
  int estado = kVerificacionImposible;
  // On a hit the verifier does not run and `fallo` is left as the caller passed it.
  if (veredictos_.buscar(clave_, estado, informe)) return estado;
  const long long escrituras = entorno_.escrituras;
  estado = correr_verificador(entorno_, informe, fallo);
  // A failure from the verifier itself takes precedence over the one for a moved write count.
  if (fallo.empty() && entorno_.escrituras != escrituras) fallo = kVerificadorCambio;
  if (fallo.empty()) veredictos_.guardar(clave_, estado, informe);
  return estado;
}

}  // namespace tovarn::prueba
