// Making image texts readable, and escaping them for HTML and for JSON in a script.
#include "mapa/escape.h"

#include <cstdio>

namespace tovarn::mapa {

namespace {

void hex(std::string& r, unsigned char b) {
  char t[5];
  std::snprintf(t, sizeof t, "\\x%02x", b);
  r += t;
}

// The length of the valid UTF-8 sequence that starts at s[i], or 0 when none does.
std::size_t secuencia(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t j) { return static_cast<unsigned char>(s[j]); };
  const unsigned char c = b(i);
  std::size_t n = 0;
  unsigned char min = 0x80;
  unsigned char max = 0xbf;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c == 0xe0) min = 0xa0;
    if (c == 0xed) max = 0x9f;  // no UTF-16 surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c == 0xf0) min = 0x90;
    if (c == 0xf4) max = 0x8f;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (b(i + 1) < min || b(i + 1) > max) return 0;
  for (std::size_t j = 2; j < n; ++j) {
    if (b(i + j) < 0x80 || b(i + j) > 0xbf) return 0;
  }
  return n;
}

// True when `c` stands for itself in a readable text: printable ASCII other than '\\'.
bool llano(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b < 0x7f && c != '\\';
}

// True when `c` stands for something else in HTML text.
bool especial(char c) {
  return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

}  // namespace

std::string legible(std::string_view s) {
  // Most texts are plain: they are copied at once, and the rest from the first byte
  // that is not.
  std::size_t llanos = 0;
  while (llanos < s.size() && llano(s[llanos])) ++llanos;
  if (llanos == s.size()) return std::string(s);
  std::string r;
  r.reserve(s.size());
  r.append(s.substr(0, llanos));
  for (std::size_t i = llanos; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7f) {
        hex(r, c);
      } else if (c == '\\') {
        r += "\\\\";
      } else {
        r += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    std::size_t n = secuencia(s, i);
    const bool c1 = n == 2 && c == 0xc2 && static_cast<unsigned char>(s[i + 1]) <= 0x9f;
    if (n == 0 || c1) {
      hex(r, c);
      if (c1) hex(r, static_cast<unsigned char>(s[i + 1]));
      i += c1 ? 2 : 1;
      continue;
    }
    r.append(s.substr(i, n));
    i += n;
  }
  return r;
}

std::string html(std::string_view t) {
  std::size_t primero = 0;
  while (primero < t.size() && !especial(t[primero])) ++primero;
  if (primero == t.size()) return std::string(t);
  std::string r;
  r.reserve(t.size() + 16);
  r.append(t.substr(0, primero));
  for (char c : t.substr(primero)) {
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      case '\'':
        r += "&#39;";
        break;
      default:
        r += c;
    }
  }
  return r;
}

std::string json(std::string_view t) {
  std::string r = "\"";
  r.reserve(t.size() + 2);
  for (char c : t) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      r += '\\';
      r += c;
    } else if (b < 0x20 || c == '<' || c == '>' || c == '&') {
      char u[7];
      std::snprintf(u, sizeof u, "\\u%04x", b);
      r += u;
    } else {
      r += c;
    }
  }
  r += '"';
  return r;
}

}  // namespace tovarn::mapa
