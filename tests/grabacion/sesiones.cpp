// Writes the stress test's random sessions as input scripts, so that a recording can run
// the real program on exactly the sessions the stress test draws. For every kind of disk
// and every seed it writes DIR/estres_KIND_SEED.in, the standard input of the session,
// and DIR/estres_KIND_SEED.activa, the file system active when it ends ("ext3" or
// "fat"), so that the disk the session leaves can be looked at through the right menus.
//
// Usage: tovarn_sesiones DIR [--sesiones N] [--semilla S] [--pasos P] [--parte K/M]
// The sizes are the stress test's: N sessions per kind from seed S (a tenth of them for
// the journal kind, at least one), P navigator actions each, more for the kinds that fill
// a disk or a journal. --parte K/M writes only every M-th session from the K-th (K from
// 0), so that M processes write the whole set between them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/modelo_sesion.h"

namespace {

namespace fs = std::filesystem;
using tovarn::prueba::Clase;

constexpr Clase kClases[] = {Clase::kExt3,    Clase::kFat,      Clase::kExt3Cambiada,
                             Clase::kLlenado, Clase::kBitacora, Clase::kProfunda,
                             Clase::kCorte,   Clase::kCarpetas};

constexpr const char* kUso =
    "Usage: tovarn_sesiones DIR [--sesiones N] [--semilla S] [--pasos P] [--parte K/M]\n";

// A whole number of at least `minimo`, digits only, ending where `fin` says.
bool numero(const char* texto, long long minimo, long long& v, char fin = '\0') {
  char* resto = nullptr;
  if (*texto < '0' || *texto > '9') return false;
  v = std::strtoll(texto, &resto, 10);
  return *resto == fin && v >= minimo;
}

struct Opciones {
  fs::path dir;
  long long sesiones = 3;
  long long semilla = 1;
  long long pasos = 200;
  long long parte = 0;
  long long partes = 1;
};

bool leer_opciones(int argc, char** argv, Opciones& o) {
  if (argc < 2 || argc % 2 != 0) return false;
  o.dir = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string clave = argv[i];
    const char* valor = argv[i + 1];
    bool bien = false;
    if (clave == "--sesiones") {
      bien = numero(valor, 1, o.sesiones);
    } else if (clave == "--semilla") {
      bien = numero(valor, 0, o.semilla);
    } else if (clave == "--pasos") {
      bien = numero(valor, 1, o.pasos);
    } else if (clave == "--parte") {
      const char* barra = std::strchr(valor, '/');
      bien = barra != nullptr && numero(valor, 0, o.parte, '/') && numero(barra + 1, 1, o.partes) &&
             o.parte < o.partes;
    }
    if (!bien) return false;
  }
  return true;
}

bool escribir(const fs::path& ruta, const std::string& texto) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f << texto;
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  Opciones o;
  if (!leer_opciones(argc, argv, o)) {
    std::cerr << kUso;
    return 2;
  }
  std::error_code ec;
  fs::create_directories(o.dir, ec);
  if (ec) {
    std::cerr << "tovarn_sesiones: " << o.dir << ": " << ec.message() << "\n";
    return 1;
  }
  long long indice = 0;
  for (Clase clase : kClases) {
    // The same sizes the stress test gives each kind.
    long long n = o.sesiones;
    long long p = o.pasos;
    if (clase == Clase::kLlenado) p = std::max(p, 800LL);
    if (clase == Clase::kCarpetas) p = std::max(p, 1200LL);
    if (clase == Clase::kBitacora) {
      p = std::max(p, 2600LL);
      n = std::max(1LL, n / 10);
    }
    for (long long k = 0; k < n; ++k, ++indice) {
      if (indice % o.partes != o.parte) continue;
      const auto s = static_cast<std::uint64_t>(o.semilla + k);
      const tovarn::prueba::Sesion sesion =
          tovarn::prueba::generar_sesion(clase, s, static_cast<int>(p));
      const fs::path ruta = o.dir / (std::string("estres_") + tovarn::prueba::nombre_clase(clase) +
                                     "_" + std::to_string(s) + ".in");
      const bool ext3 = sesion.modelo.activa == tovarn::prueba::Sistema::kExt3;
      if (!escribir(ruta, sesion.entrada) ||
          !escribir(fs::path(ruta).replace_extension(".activa"), ext3 ? "ext3\n" : "fat\n")) {
        std::cerr << "tovarn_sesiones: cannot write " << ruta << "\n";
        return 1;
      }
    }
  }
  return 0;
}
