// The layers of src/: a folder includes only the folders its row of the table names.
// The table is the one at the top of src/tovarn.h and in the README.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tovarn {
namespace {

namespace fs = std::filesystem;

// Which folders each layer may include, besides itself.
const std::map<std::string, std::set<std::string>>& capas() {
  // Built once, on the first call, and kept for the whole run, so the reference returned stays
  // valid.
  static const std::map<std::string, std::set<std::string>> tabla = [] {
    std::map<std::string, std::set<std::string>> t;
    t["imagen"] = {};
    t["consola"] = {};
    t["registros"] = {"imagen"};
    t["disco"] = {"imagen", "registros"};
    t["bitacora"] = {"imagen", "registros", "disco"};
    t["ext3"] = {"imagen", "registros", "disco", "bitacora"};
    // Copied from the ext3 row, which names neither of the two, so ext3 and fat may not include
    // each other.
    t["fat"] = t["ext3"];
    t["espejo"] = {"imagen", "registros", "disco", "bitacora", "ext3", "fat"};
    t["reportes"] = t["espejo"];
    t["verificador"] = {"imagen", "registros", "disco"};
    t["reparacion"] = {"imagen", "registros", "disco",  "bitacora",
                       "ext3",   "fat",       "espejo", "verificador"};
    t["mapa"] = {"imagen", "registros", "disco", "bitacora", "verificador"};
    // Collected before menus has a row, so it holds every other layer; a folder's own headers are
    // allowed separately.
    std::set<std::string> todas;
    for (const auto& [capa, _] : t) todas.insert(capa);
    t["menus"] = todas;
    return t;
  }();
  return tabla;
}

std::vector<std::string> inclusiones_rotas() {
  // Captures the folder before the first slash of a quoted include: "disco/mbr.h" gives disco.
  // Includes in angle brackets, or without a folder, do not match.
  const std::regex inclusion(R"re(^\s*#\s*include\s+"([A-Za-z0-9_]+)/)re");
  std::vector<std::string> rotas;
  for (const auto& carpeta : fs::directory_iterator(TOVARN_SRC)) {
    if (!carpeta.is_directory()) continue;
    const std::string capa = carpeta.path().filename().string();
    auto fila = capas().find(capa);
    // A new folder under src/ fails the test until it is given a row in the table.
    if (fila == capas().end()) {
      rotas.push_back("src/" + capa + ": una carpeta que no es una capa");
      continue;
    }
    for (const auto& archivo : fs::recursive_directory_iterator(carpeta.path())) {
      if (!archivo.is_regular_file()) continue;
      std::ifstream f(archivo.path());
      std::string linea;
      std::smatch m;
      while (std::getline(f, linea)) {
        if (!std::regex_search(linea, m, inclusion)) continue;
        const std::string otra = m[1];
        if (otra == capa || fila->second.count(otra) != 0) continue;
        rotas.push_back(fs::relative(archivo.path(), fs::path(TOVARN_SRC).parent_path()).string() +
                        ": " + otra);
      }
    }
  }
  // Directory order is unspecified, and unique drops only neighbouring repeats, so sorting must
  // come first; a file that includes a wrong folder twice is then reported once.
  std::sort(rotas.begin(), rotas.end());
  rotas.erase(std::unique(rotas.begin(), rotas.end()), rotas.end());
  return rotas;
}

TEST(Capas, CadaCarpetaIncluyeSoloLasCapasQueSuFilaNombra) {
  // ADD_FAILURE does not stop the test, so one run lists every broken include.
  for (const std::string& rota : inclusiones_rotas()) ADD_FAILURE() << rota;
}

}  // namespace
}  // namespace tovarn
