// The text-field convention shared by every record kept in a disk image.
//
// A record is a fixed-size run of bytes made of fixed-width fields laid end to end.
// A field holds text: shorter texts are followed by a NUL byte and zeros up to the
// field's end; a text as long as the field fills it with no terminator. Numbers are
// their "%d" text and read back with a leading-decimal parse (empty reads 0).
// Each record type lists its fields once, in a table; nothing else in the program
// knows an offset or a width.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace tovarn {

struct Campo {
  std::string_view nombre;
  std::size_t offset;
  std::size_t ancho;
};

namespace registro_interno {
// Throws std::logic_error: a field that does not lie inside its record.
[[noreturn]] void fuera_del_registro();
// The whole leading-decimal parse of a field's n bytes at f.
long long numero_completo(const unsigned char* f, std::size_t n);
// Throws std::logic_error: a text that is longer than its field, or holds a NUL.
[[noreturn]] void demasiado_largo(const Campo& c);
[[noreturn]] void con_nul(const Campo& c);
// Where a field's bytes start, once the field is known to lie inside `bytes`.
inline const unsigned char* inicio(std::span<const unsigned char> bytes, const Campo& c) {
  if (c.offset + c.ancho > bytes.size()) fuera_del_registro();
  return bytes.data() + c.offset;
}
inline unsigned char* inicio(std::span<unsigned char> bytes, const Campo& c) {
  if (c.offset + c.ancho > bytes.size()) fuera_del_registro();
  return bytes.data() + c.offset;
}
// n bytes of text into the field at f, zeros after them up to its end (n <= its width).
inline void llenar(unsigned char* f, const Campo& c, const char* texto, std::size_t n) {
  if (n != 0) std::memcpy(f, texto, n);
  if (n != c.ancho) std::memset(f + n, 0, c.ancho - n);
}
}  // namespace registro_interno

// True when every byte is zero, as a free record's are. The bytes are compared with
// themselves one byte further on, in one library call, rather than looked at one by one:
// recounting a 4 MB disk's two journals took most of the opening of a disk with counters
// to mend in the sanitized fuzzing build that way.
inline bool en_cero(std::span<const unsigned char> bytes) {
  return bytes.empty() ||
         (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

// Reads the text of a field: its bytes up to the first NUL or the field's end.
std::string leer_texto(std::span<const unsigned char> bytes, const Campo& campo);

namespace registro_interno {
// The length of the text at f in a field of `ancho` bytes: up to its first NUL or the
// field's end. Fields are short, so eight bytes are looked at a time inline rather than
// through a library call; the lowest byte the zero test marks is the first NUL (a false
// mark can only follow a true one). With memchr instead, the long FAT session of
// bench/carga.py took 4.6 M more of its 190 M instructions (2.5%).
inline std::size_t largo_texto(const unsigned char* f, std::size_t ancho) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kUnos = 0x0101010101010101ULL;
    constexpr std::uint64_t kAltos = 0x8080808080808080ULL;
    for (; i + sizeof(std::uint64_t) <= ancho; i += sizeof(std::uint64_t)) {
      std::uint64_t w;
      std::memcpy(&w, f + i, sizeof(w));
      const std::uint64_t ceros = (w - kUnos) & ~w & kAltos;
      if (ceros != 0) return i + static_cast<std::size_t>(std::countr_zero(ceros)) / 8;
    }
  }
  for (; i < ancho; ++i) {
    if (f[i] == 0) return i;
  }
  return ancho;
}
}  // namespace registro_interno

// The same text as a view into `bytes` (valid while they are).
inline std::string_view vista_campo(std::span<const unsigned char> bytes, const Campo& campo) {
  const auto* f = registro_interno::inicio(bytes, campo);
  return {reinterpret_cast<const char*>(f), registro_interno::largo_texto(f, campo.ancho)};
}

// True when the field's text equals `texto` exactly, with no copy made: `texto`'s bytes
// start the field and the text ends right after them. The length and the end bytes are
// compared first, as they turn most other texts away. A `texto` holding a NUL matches
// a field that holds the same bytes (Registro::es refuses it).
inline bool texto_es(std::span<const unsigned char> bytes, const Campo& campo,
                     std::string_view texto) {
  const unsigned char* f = registro_interno::inicio(bytes, campo);
  const std::size_t largo = texto.size();
  if (largo > campo.ancho) return false;
  if (largo < campo.ancho && f[largo] != 0) return false;
  if (largo == 0) return true;
  if (f[0] != static_cast<unsigned char>(texto[0]) ||
      f[largo - 1] != static_cast<unsigned char>(texto[largo - 1])) {
    return false;
  }
  // Texts of one or two bytes ("0", "1", most states) are compared whole by now.
  return largo <= 2 || std::memcmp(f, texto.data(), largo) == 0;
}

// Leading-decimal parse of a field's text: blanks skipped, an optional sign, the
// digits up to the first non-digit. A text that does not begin with a number reads 0.
// A value beyond the range of long long saturates (to -max when negative).
inline long long leer_numero_campo(std::span<const unsigned char> bytes, const Campo& campo) {
  const auto* f = registro_interno::inicio(bytes, campo);
  // Nearly every number field holds what the program writes: plain digits from its first
  // byte, or a minus sign and digits. Up to 18 digits cannot overflow, so they are summed
  // without any check. Anything else (blanks, a plus sign, a longer run, no digit at all)
  // takes the whole parse.
  const std::size_t n = campo.ancho;
  const std::size_t signo = n != 0 && f[0] == '-' ? 1 : 0;
  const std::size_t limite = n < signo + 18 ? n : signo + 18;
  long long valor = 0;
  std::size_t i = signo;
  for (; i < limite; ++i) {
    unsigned d = static_cast<unsigned>(f[i]) - '0';
    if (d > 9) break;
    valor = valor * 10 + d;
  }
  if (i > signo && (i == n || static_cast<unsigned>(f[i]) - '0' > 9)) {
    return signo != 0 ? -valor : valor;
  }
  return registro_interno::numero_completo(f, n);
}

// Writes a text into a field, zero-filling the rest. A text that would not read back
// unchanged (longer than the field, or holding a NUL) is a fault of the caller and
// throws std::logic_error: nothing is ever cut silently.
inline void escribir_texto(std::span<unsigned char> bytes, const Campo& campo,
                           std::string_view texto) {
  unsigned char* f = registro_interno::inicio(bytes, campo);
  if (texto.size() > campo.ancho) registro_interno::demasiado_largo(campo);
  if (!texto.empty() && std::memchr(texto.data(), '\0', texto.size()) != nullptr) {
    registro_interno::con_nul(campo);
  }
  registro_interno::llenar(f, campo, texto.data(), texto.size());
}

// Writes the "%d" text of a number; a number whose text does not fit throws.
inline void escribir_numero_campo(std::span<unsigned char> bytes, const Campo& campo,
                                  long long valor) {
  unsigned char* f = registro_interno::inicio(bytes, campo);
  char cifras[20];  // "-9223372036854775808"
  char* fin = cifras + sizeof cifras;
  char* p = fin;
  unsigned long long resto = valor < 0 ? 0ULL - static_cast<unsigned long long>(valor)
                                       : static_cast<unsigned long long>(valor);
  do {
    *--p = static_cast<char>('0' + resto % 10);
    resto /= 10;
  } while (resto != 0);
  if (valor < 0) *--p = '-';
  const auto n = static_cast<std::size_t>(fin - p);
  if (n > campo.ancho) registro_interno::demasiado_largo(campo);
  registro_interno::llenar(f, campo, p, n);  // digits and a sign hold no NUL
}

// Copies the raw bytes of one field into another of the same width (throws
// std::logic_error when the widths differ or a field lies outside its record).
void copiar_campo(std::span<unsigned char> destino, const Campo& a,
                  std::span<const unsigned char> origen, const Campo& de);

// A record of N bytes. Concrete records derive from it and declare their fields as
// static Campo constants plus a kCampos table listing them in order.
template <std::size_t N>
struct Registro {
  static constexpr std::size_t kTamano = N;
  std::array<unsigned char, N> bytes{};

  std::string texto(const Campo& c) const { return leer_texto(bytes, c); }
  // The field's text as a view into this record (valid while the record is).
  std::string_view vista(const Campo& c) const { return vista_campo(bytes, c); }
  long long numero(const Campo& c) const { return leer_numero_campo(bytes, c); }
  void poner(const Campo& c, std::string_view t) { escribir_texto(bytes, c, t); }
  void poner(const Campo& c, const char* t) { escribir_texto(bytes, c, t); }
  void poner(const Campo& c, const std::string& t) { escribir_texto(bytes, c, t); }
  void poner(const Campo& c, long long v) { escribir_numero_campo(bytes, c, v); }
  void poner(const Campo& c, int v) { escribir_numero_campo(bytes, c, v); }
  // Copies the bytes of field `de` of `origen` into field `destino` as they stand; both
  // fields must have the same width.
  void copiar(const Campo& destino, const Registro& origen, const Campo& de) {
    copiar_campo(bytes, destino, origen.bytes, de);
  }
  // True when the field's text equals t exactly: t's bytes start the field and the
  // text ends right after them (a t holding a NUL never matches).
  bool es(const Campo& c, std::string_view t) const {
    return texto_es(bytes, c, t) && (t.empty() || std::memchr(t.data(), '\0', t.size()) == nullptr);
  }
  bool operator==(const Registro&) const = default;
};

}  // namespace tovarn
