// Writing a folder's entry lines: one scan per line finds its blank and copies its name.
#include "menus/ext3_menu_carpeta.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tovarn {

namespace {

constexpr std::size_t kCifras = 20;  // the digits of any line number

// A line number's decimal digits, counted up in place, with room after them so that
// they are copied in one fixed-size move.
class Cifras {
 public:
  Cifras() { cifras_.fill('0'); }
  void siguiente() {
    std::size_t i = kFin - 1;
    while (cifras_[i] == '9') cifras_[i--] = '0';
    ++cifras_[i];
    largo_ = std::max(largo_, kFin - i);
  }
  // Writes the digits at o, and up to kFin bytes after them; returns their end.
  char* escribir(char* o) const {
    std::memcpy(o, cifras_.data() + kFin - largo_, kFin);
    return o + largo_;
  }

 private:
  static constexpr std::size_t kFin = kCifras;
  std::array<char, 2 * kFin> cifras_;
  std::size_t largo_ = 0;
};

}  // namespace

MenuDeCarpeta::MenuDeCarpeta(std::string_view contenido) {
  const char* p = contenido.data();
  const char* const fin = p + contenido.size();
  // A menu line is at most the content line's length plus its number and ". ".
  texto_.reservar(contenido.size() + 64);
  lineas_.reserve(contenido.size() / 12 + 4);
  Cifras k;
  while (p != fin) {
    k.siguiente();
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p)));
    if (nl == nullptr) nl = fin;
    char* o = texto_.reservar(static_cast<std::size_t>(nl - p) + 2 * kCifras + 3);
    o = k.escribir(o);
    *o++ = '.';
    *o++ = ' ';
    const char* q = p;
    while (q != nl && *q != ' ') *o++ = *q++;
    *o++ = '\n';
    texto_.hasta(o);
    std::string_view nombre(p, static_cast<std::size_t>(q - p));
    std::string_view resto;
    if (q != nl) resto = std::string_view(q + 1, static_cast<std::size_t>(nl - q - 1));
    lineas_.push_back({nombre, resto});
    if (nl == fin) break;
    p = nl + 1;
  }
}

}  // namespace tovarn
