// Reading a disk's picture page back in tests: its elements' data attributes, decoded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tovarn::prueba {

// One start tag of the page: its name and its attributes (values with the character
// references decoded).
struct Elemento {
  std::string etiqueta;
  std::map<std::string, std::string> atributos;

  bool tiene(const std::string& a) const { return atributos.count(a) != 0; }
  std::string operator[](const std::string& a) const {
    auto it = atributos.find(a);
    return it == atributos.end() ? std::string() : it->second;
  }
  long long numero(const std::string& a) const { return std::stoll((*this)[a]); }
  bool clase(const std::string& c) const;
};

// Every start tag of the page, in order (the contents of <script> and <style> skipped).
std::vector<Elemento> elementos(const std::string& pagina);

// The elements that carry attribute `a`, and among them those whose `a` is `valor`.
std::vector<Elemento> con(const std::vector<Elemento>& todos, const std::string& a);
std::vector<Elemento> con(const std::vector<Elemento>& todos, const std::string& a,
                          const std::string& valor);

// The cells of one record (those with data-registro) of a region: their numbers.
std::set<long long> registros(const std::vector<Elemento>& todos, const std::string& particion,
                              const std::string& region, const std::string& atributo = "",
                              const std::string& valor = "");

}  // namespace tovarn::prueba
