// Reading a region of fixed-size records in large runs, for the verifier's scans.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "imagen/imagen.h"

namespace tovarn::verificacion {

// The most bytes one read of a scan takes where the image's bytes cannot be seen in place:
// small enough for the buffer to come from the allocator's reused memory rather than a
// fresh mapping, whose pages each cost a fault.
inline constexpr long long kTrozoLectura = 1 << 16;

// A scan takes the image this many bytes at a time: it asks for them ahead
// (Imagen::anticipar), looks at them run by run and lets go of them (Imagen::soltar_vista),
// so that it holds about that much of the image, in few calls.
inline constexpr long long kVentana = 1 << 20;

namespace detalle {

// Records of one given content (`registro`, R::kTamano bytes), and what receives each run
// of them: recibir(primero, ultimo).
template <class B>
struct Iguales {
  const unsigned char* registro;
  B& recibir;
};

// True when the m records at `datos` all hold `registro`'s bytes: the first does, and the
// run equals itself one record on (two library comparisons in all).
inline bool todos_iguales(const unsigned char* datos, long long m, long long tamano,
                          const unsigned char* registro) {
  const auto t = static_cast<std::size_t>(tamano);
  return std::memcmp(datos, registro, t) == 0 &&
         (m == 1 || std::memcmp(datos, datos + t, static_cast<std::size_t>(m - 1) * t) == 0);
}

// Calls f(k, bytes) for records k = desde..hasta of R::kTamano bytes laid end to end from
// absolute offset `inicio` (record 1's), kTrozoLectura bytes at a time: seen in place
// where the image offers them (Imagen::ver; nothing writes during a scan), else read
// into a buffer. Given `iguales`, each read whose records all hold its record's bytes
// goes to iguales->recibir instead, in one test of its bytes.
template <class R, class F, class B = void (*)(long long, long long)>
void recorrer_tramo(Imagen& img, long long inicio, long long desde, long long hasta, F& f,
                    const Iguales<B>* iguales = nullptr) {
  constexpr long long kTamano = static_cast<long long>(R::kTamano);
  const long long por_lectura = std::max<long long>(1, kTrozoLectura / kTamano);
  std::vector<unsigned char> buf;
  const long long fin = inicio + hasta * kTamano;
  long long visto_desde = inicio + (desde - 1) * kTamano;  // what is held and not let go
  long long anticipado = visto_desde;                      // what was asked for ahead
  for (long long k = desde; k <= hasta; k += por_lectura) {
    const long long m = std::min(por_lectura, hasta - k + 1);
    const long long offset = inicio + (k - 1) * kTamano;
    if (offset + m * kTamano > anticipado) {
      const long long n = std::min(std::max(kVentana, m * kTamano), fin - offset);
      img.anticipar(offset, n);
      anticipado = offset + n;
    }
    const unsigned char* datos = img.ver(offset, m * kTamano);
    if (datos == nullptr) {
      buf.resize(static_cast<std::size_t>(m * kTamano));
      img.leer(offset, buf);
      datos = buf.data();
    }
    if (iguales != nullptr && todos_iguales(datos, m, kTamano, iguales->registro)) {
      iguales->recibir(k, k + m - 1);
    } else {
      for (long long i = 0; i < m; ++i) {
        f(k + i, std::span<const unsigned char>(datos + i * kTamano, R::kTamano));
      }
    }
    const long long visto_hasta = offset + m * kTamano;
    if (visto_hasta - visto_desde >= kVentana || k + m > hasta) {
      img.soltar_vista(visto_desde, visto_hasta - visto_desde);
      visto_desde = visto_hasta;
    }
  }
}

// Copies the bytes of [desde, hasta) into `destino` (hasta - desde bytes) where they may
// hold data, and zeros elsewhere: [datos.desde, datos.hasta) is known to be data, what
// lies before it known to be zeros, and what lies after it is asked for.
inline void leer_partido(Imagen& img, long long desde, long long hasta, Imagen::Tramo datos,
                         std::span<unsigned char> destino) {
  std::fill(destino.begin(), destino.end(), 0);
  auto copiar = [&](long long a, long long b) {
    if (a < b) {
      img.leer(
          a, destino.subspan(static_cast<std::size_t>(a - desde), static_cast<std::size_t>(b - a)));
    }
  };
  copiar(std::max(desde, datos.desde), std::min(hasta, datos.hasta));
  for (long long p = std::max(desde, datos.hasta); p < hasta;) {
    const Imagen::Tramo t = img.con_datos(p, hasta);
    copiar(t.desde, t.hasta);
    p = t.hasta;
  }
}

}  // namespace detalle

// Calls f(k, bytes) for records k = 1..cuantos of R::kTamano bytes laid end to end from
// absolute offset `inicio`, in large runs (detalle::recorrer_tramo), letting go of what
// it has seen as it goes, so that a scan of the whole image holds little of it. The
// caller has checked that the region lies inside the image (Imagen throws DiscoDanado
// otherwise).
template <class R, class F>
void recorrer_registros(Imagen& img, long long inicio, long long cuantos, F&& f) {
  detalle::recorrer_tramo<R>(img, inicio, 1, cuantos, f);
}

// The same, except that runs of records holding exactly `modelo`'s bytes (a free record
// as the formatter writes it) may go to iguales(desde, hasta) instead, in their place
// among the calls of f, so f must treat such a record as iguales treats it. Most of a
// fresh disk is such records: handing each to f was most of the verifier's time on the
// 4 MB disks of the sanitized fuzzing build.
template <class R, class F, class G>
void recorrer_registros(Imagen& img, long long inicio, long long cuantos, const R& modelo, F&& f,
                        G&& iguales) {
  const detalle::Iguales<std::remove_reference_t<G>> i{modelo.bytes.data(), iguales};
  detalle::recorrer_tramo<R>(img, inicio, 1, cuantos, f, &i);
}

// The same, but the space that the image knows to read as zeros (Imagen::con_datos: never
// written) is not looked at: en_blanco(desde, hasta) receives each run of records desde..
// hasta lying wholly in it, in its place among the calls of f, and a record lying partly
// in it is handed to f as a copy whose zeros were not read. Looking at such space could
// make it count as written (its pages then cached), and most of a journal is such space.
// Runs of records that were read and hold only zeros (a journal written with zeros) may
// go to en_blanco too, so f must treat a record of zeros as en_blanco treats it. On the
// 4 MB disks of the sanitized fuzzing build, testing each blank slot alone was 40% of the
// verifier's time.
template <class R, class F, class B>
void recorrer_registros(Imagen& img, long long inicio, long long cuantos, F&& f, B&& en_blanco) {
  constexpr long long kTamano = static_cast<long long>(R::kTamano);
  static constexpr std::array<unsigned char, R::kTamano> kCeros{};
  const detalle::Iguales<std::remove_reference_t<B>> ceros{kCeros.data(), en_blanco};
  const long long fin = inicio + cuantos * kTamano;
  auto comienzo = [&](long long k) { return inicio + (k - 1) * kTamano; };
  std::array<unsigned char, R::kTamano> copia{};
  auto partido = [&](long long k, Imagen::Tramo datos) {
    detalle::leer_partido(img, comienzo(k), comienzo(k) + kTamano, datos, copia);
    f(k, std::span<const unsigned char>(copia));
  };
  long long k = 1;
  while (k <= cuantos) {
    const Imagen::Tramo t = img.con_datos(comienzo(k), fin);
    const long long blancos = (t.desde - comienzo(k)) / kTamano;
    if (blancos > 0) {
      en_blanco(k, k + blancos - 1);
      k += blancos;
    }
    if (k > cuantos) break;
    // Record k holds the stretch's first byte: it starts there or before, in zeros.
    if (comienzo(k) < t.desde) partido(k++, t);
    // The records wholly inside the stretch, then the one that runs on past its end.
    const long long ultimo = std::min(cuantos, (t.hasta - inicio) / kTamano);
    if (ultimo >= k) {
      detalle::recorrer_tramo<R>(img, inicio, k, ultimo, f, &ceros);
      k = ultimo + 1;
    }
    if (k <= cuantos && comienzo(k) < t.hasta) partido(k++, t);
  }
}

// The text pieces of some records of a region (those in use), by record number; a record
// whose piece was not kept reads as empty. Memory grows with what is kept only.
class Piezas {
 public:
  explicit Piezas(long long n)
      : inicio_(static_cast<std::size_t>(n), -1), largo_(static_cast<std::size_t>(n), 0) {}

  void guardar(long long k, std::string_view pieza) {
    auto i = static_cast<std::size_t>(k - 1);
    inicio_[i] = static_cast<std::int32_t>(texto_.size());
    largo_[i] = static_cast<std::uint8_t>(pieza.size());
    texto_.append(pieza);
  }
  std::string_view pieza(long long k) const {
    auto i = static_cast<std::size_t>(k - 1);
    if (inicio_[i] < 0) return {};
    return std::string_view(texto_).substr(static_cast<std::size_t>(inicio_[i]), largo_[i]);
  }

 private:
  std::string texto_;
  std::vector<std::int32_t> inicio_;
  std::vector<std::uint8_t> largo_;
};

}  // namespace tovarn::verificacion
