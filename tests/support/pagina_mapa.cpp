// A small reader of the page's start tags, enough for the attributes the page writes.
#include "support/pagina_mapa.h"

#include <sstream>

namespace tovarn::prueba {

namespace {

// Scans the page text once from left to right, turning each start tag into an element with decoded
// attribute values, and then filters such lists by attribute. The filters return copies in page
// order, while the record query gathers numbers into a set, so several cells of one record yield a
// single entry.
std::string decodificar(const std::string& v) {
  static const std::pair<const char*, char> kReferencias[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string r;
  // One pass, resuming after each replaced reference, so decoded text is not decoded again:
  // "&amp;lt;" gives "&lt;", not "<". An unlisted reference is copied as it stands.
  for (std::size_t i = 0; i < v.size();) {
    bool hecho = false;
    for (const auto& [ref, c] : kReferencias) {
      if (v.compare(i, std::string(ref).size(), ref) == 0) {
        r += c;
        i += std::string(ref).size();
        hecho = true;
        break;
      }
    }
    if (!hecho) r += v[i++];
  }
  return r;
}

bool espacio(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

}  // namespace

bool Elemento::clase(const std::string& c) const {
  // Splitting on whitespace compares whole words: "a" is not found in "ab c".
  std::istringstream s((*this)["class"]);
  for (std::string w; s >> w;) {
    if (w == c) return true;
  }
  return false;
}

std::vector<Elemento> elementos(const std::string& p) {
  std::vector<Elemento> todos;
  std::size_t i = 0;
  while ((i = p.find('<', i)) != std::string::npos) {
    ++i;
    // The index is already past '<', so skipping a closing tag, comment or doctype still moves the
    // search forward.
    if (i >= p.size() || p[i] == '/' || p[i] == '!') continue;
    Elemento e;
    while (i < p.size() && !espacio(p[i]) && p[i] != '>' && p[i] != '/') e.etiqueta += p[i++];
    for (;;) {
      while (i < p.size() && (espacio(p[i]) || p[i] == '/')) ++i;
      if (i >= p.size() || p[i] == '>') break;
      std::string nombre;
      while (i < p.size() && !espacio(p[i]) && p[i] != '=' && p[i] != '>') nombre += p[i++];
      std::string valor;
      if (i < p.size() && p[i] == '=') {
        ++i;
        char comilla = p[i];
        if (comilla == '"' || comilla == '\'') {
          std::size_t fin = p.find(comilla, i + 1);
          valor = p.substr(i + 1, fin - i - 1);
          i = fin + 1;
        } else {
          while (i < p.size() && !espacio(p[i]) && p[i] != '>') valor += p[i++];
        }
      }
      // An attribute without a value is stored as an empty string, so tiene() still finds it; a
      // repeated name keeps its last value.
      e.atributos[nombre] = decodificar(valor);
    }
    todos.push_back(e);
    if (e.etiqueta == "script" || e.etiqueta == "style") {
      // Script or style text may hold '<', so the scan jumps to the closing tag, or to the page's
      // end without one.
      std::size_t fin = p.find("</" + e.etiqueta, i);
      i = fin == std::string::npos ? p.size() : fin;
    }
  }
  return todos;
}

std::vector<Elemento> con(const std::vector<Elemento>& todos, const std::string& a) {
  std::vector<Elemento> r;
  for (const Elemento& e : todos) {
    if (e.tiene(a)) r.push_back(e);
  }
  return r;
}

std::vector<Elemento> con(const std::vector<Elemento>& todos, const std::string& a,
                          const std::string& valor) {
  std::vector<Elemento> r;
  for (const Elemento& e : todos) {
    if (e.tiene(a) && e[a] == valor) r.push_back(e);
  }
  return r;
}

std::set<long long> registros(const std::vector<Elemento>& todos, const std::string& particion,
                              const std::string& region, const std::string& atributo,
                              const std::string& valor) {
  std::set<long long> r;
  for (const Elemento& e : todos) {
    // Presence is tested first because numero() throws on a missing attribute.
    if (!e.tiene("data-registro") || e["data-particion"] != particion ||
        e["data-region"] != region) {
      continue;
    }
    // An empty attribute name turns this filter off, and the value is then ignored.
    if (!atributo.empty() && e[atributo] != valor) continue;
    r.insert(e.numero("data-registro"));
  }
  return r;
}

}  // namespace tovarn::prueba
