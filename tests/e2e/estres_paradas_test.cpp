// Random sessions stopped with SIGKILL in the middle of a change, as a power cut would stop
// them: the disk is then brought back (by `tovarn --reparar`, or by opening it again in
// the program) and both partitions must hold the same tree, the one the model had before
// the change under way or the one it had after it; the verifier must find the disk sound.
//
// The moment of the stop is an image write: a first run of the session under the write
// counter (tests/support/parada) lists every write that reaches the image with the number
// of input bytes read before it, which tells the piece of the session (a change, a mount,
// ...) it belongs to. The seed chooses a change, mostly, and one of its writes; a second
// run is stopped with SIGKILL right before that write. So a seed names the stop exactly.
//
// TOVARN_PARADAS stops per kind of disk and size (sessions from seeds TOVARN_PARADAS_SEMILLA
// on), TOVARN_PARADAS_PASOS navigator actions per session. TOVARN_PARADAS_MEDIR=1 also runs
// the measure: the stops alone, with the verifier's verdict on the image as the stop left
// it, counted and never failed. A failing stop keeps its script and images in the
// temporary folder and prints how to replay it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/arbol_particiones.h"
#include "support/azar.h"
#include "support/ejecucion.h"
#include "support/estres.h"
#include "support/modelo_sesion.h"
#include "support/temporal.h"

namespace tovarn::prueba {
namespace {

namespace fs = std::filesystem;

// How the disk is brought back after the stop.
enum class Vuelta {
  kReparar,  // tovarn --reparar NOMBRE
  kAbrir,    // the disk chosen from the program's list, then the program left
  kMedir,    // nothing: the verifier's verdict on the stopped image is only counted
};

const char* nombre_vuelta(Vuelta v) {
  switch (v) {
    case Vuelta::kReparar:
      return "reparar";
    case Vuelta::kAbrir:
      return "abrir";
    case Vuelta::kMedir:
      return "medir";
  }
  return "?";
}

struct Caso {
  Vuelta vuelta;
  Clase clase;  // kExt3 or kFat: the file system active at the start
  int megas;
};

std::string nombre_caso(const Caso& c) {
  return std::string(nombre_vuelta(c.vuelta)) + "_" + nombre_clase(c.clase) + "_" +
         std::to_string(c.megas) + "mb";
}

constexpr std::chrono::seconds kLimite{180};
const std::string kSalirAlAbrir = "2\n1\n9\n2\n3\n";  // list, the disk, leave it, back, out

// A fresh temporary folder, removed with the object unless kept.
class Carpeta {
 public:
  Carpeta() { ruta_ = directorio_temporal("tovarn-paradas-"); }
  ~Carpeta() {
    std::error_code ec;
    fs::remove_all(ruta_, ec);
  }
  Carpeta(const Carpeta&) = delete;
  Carpeta& operator=(const Carpeta&) = delete;
  const fs::path& ruta() const { return ruta_; }

 private:
  fs::path ruta_;
};

OpcionesEjecucion con_contador(const fs::path& directorio) {
  OpcionesEjecucion op;
  op.directorio = directorio;
  op.limite = kLimite;
  op.entorno["LD_PRELOAD"] = TOVARN_PARADA;
  return op;
}

Ejecucion correr_en(const fs::path& directorio, std::vector<std::string> argumentos,
                    const std::string& entrada = "") {
  OpcionesEjecucion op;
  op.directorio = directorio;
  op.limite = kLimite;
  op.argumentos = std::move(argumentos);
  return ejecutar(entrada, op);
}

std::vector<unsigned char> leer_imagen(const fs::path& directorio, const std::string& disco) {
  std::ifstream f(directorio / "sistema" / disco, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)),
                                    std::istreambuf_iterator<char>());
}

// The counter's log: for each image write, the input bytes read before it.
std::vector<long long> leer_registro(const fs::path& archivo) {
  std::ifstream f(archivo);
  std::vector<long long> v;
  for (long long x = 0; f >> x;) v.push_back(x);
  return v;
}

// Where a stop falls: before write `escritura` (from 1), the `en_tramo`-th of the
// `del_tramo` writes of piece `tramo`.
struct Parada {
  std::size_t tramo = 0;
  long long escritura = 0;
  long long en_tramo = 0;
  long long del_tramo = 0;
};

// Chooses the stop from the writes of a whole run: a change of the kind's file system
// nine times in ten, else another piece of the navigator that writes (a mount's stamps,
// a folder's date). Nothing when the session wrote in no such piece.
std::optional<Parada> elegir_parada(const Sesion& s, Sistema sistema,
                                    const std::vector<long long>& leidos, Azar& azar) {
  std::vector<std::size_t> fines;
  for (const Tramo& t : s.tramos) fines.push_back(t.fin_entrada);
  std::vector<long long> primera(s.tramos.size(), 0);
  std::vector<long long> cuantas(s.tramos.size(), 0);
  for (std::size_t w = 0; w < leidos.size(); ++w) {
    auto j = static_cast<std::size_t>(
        std::lower_bound(fines.begin(), fines.end(), static_cast<std::size_t>(leidos[w])) -
        fines.begin());
    if (j >= s.tramos.size()) continue;
    if (cuantas[j]++ == 0) primera[j] = static_cast<long long>(w) + 1;
  }
  std::vector<std::size_t> cambios;
  std::vector<std::size_t> otros;
  for (std::size_t j = 1; j < s.tramos.size(); ++j) {
    const Tramo& t = s.tramos[j];
    if (cuantas[j] == 0 || t.activa != sistema) continue;
    if (t.tipo == Tramo::Tipo::kCambio) cambios.push_back(j);
    if (t.tipo == Tramo::Tipo::kAccion || t.tipo == Tramo::Tipo::kMontaje) otros.push_back(j);
  }
  bool en_cambio = !cambios.empty() && (otros.empty() || azar.prob(90));
  const std::vector<std::size_t>& de = en_cambio ? cambios : otros;
  if (de.empty()) return std::nullopt;
  Parada p;
  p.tramo = azar.uno(de);
  p.del_tramo = cuantas[p.tramo];
  p.en_tramo = azar.entre(1, p.del_tramo);
  p.escritura = primera[p.tramo] + p.en_tramo - 1;
  return p;
}

std::string describir(const Arbol& a) {
  std::string s;
  for (const auto& [ruta, contenido] : a) {
    s += "  " + ruta + (contenido == kCarpeta ? "" : " = '" + contenido.substr(0, 40) + "'") + "\n";
  }
  return s.empty() ? "  (vacio)\n" : s;
}

// The first difference between two trees, or empty.
std::string diferencia(const Arbol& a, const Arbol& b) {
  for (const auto& [ruta, contenido] : a) {
    auto it = b.find(ruta);
    if (it == b.end()) return "falta " + ruta;
    if (it->second != contenido) return ruta + " difiere";
  }
  for (const auto& par : b) {
    if (a.count(par.first) == 0) return "sobra " + par.first;
  }
  return "";
}

// What a family of stops came to.
struct Cuenta {
  long long paradas = 0;
  long long en_cambios = 0;
  long long marcadas = 0;  // images the verifier flagged right after the stop
  long long antes = 0;     // trees back as before the change under way
  long long despues = 0;   // trees as after it
  long long fallos = 0;
  long long sin_parada = 0;  // sessions with no piece to stop in
};

struct Resultado {
  std::string fallo;  // empty when the stop came back as it must
  bool sin_parada = false;
  bool en_cambio = false;
  bool marcada = false;
  bool despues = false;
  std::string detalle;  // the stop and the replay, for a failure
};

Resultado probar_parada(const Caso& caso, std::uint64_t semilla, int pasos) {
  Resultado res;
  Sesion s = generar_sesion(caso.clase, semilla, pasos, {caso.megas, true});
  Sistema sistema = caso.clase == Clase::kFat ? Sistema::kFat : Sistema::kExt3;

  // The whole session under the counter: it must run as the model says.
  std::vector<long long> leidos;
  {
    Carpeta c;
    OpcionesEjecucion op = con_contador(c.ruta());
    op.entorno["TOVARN_PARADA_REGISTRO"] = (c.ruta() / ".escrituras").string();
    Ejecucion r = ejecutar(s.entrada, op);
    std::string f = r.agotado || r.estado != 0
                        ? "la sesion sin parar salio con estado " + std::to_string(r.estado)
                        : marcas_ausentes(r.salida, s.marcas, s.marcas.size());
    if (!f.empty()) {
      fs::path script = guardar(
          "tovarn-parada-" + nombre_caso(caso) + "-" + std::to_string(semilla) + ".in", s.entrada);
      res.fallo = "la sesion sin parar no hizo lo que el modelo espera: " + f;
      res.detalle = "semilla " + std::to_string(semilla) + " (" + nombre_caso(caso) + "), script " +
                    script.string() + "; reproducir en una carpeta vacia: " + TOVARN_BINARY +
                    " < " + script.string() + "\n";
      return res;
    }
    leidos = leer_registro(c.ruta() / ".escrituras");
    if (leidos.empty()) {
      // Every write of the image must reach it through the C library's copies or calls.
      res.fallo = "el contador no vio ninguna escritura en la imagen";
      return res;
    }
  }
  Azar azar(semilla * 0x2545f4914f6cdd1dULL + static_cast<std::uint64_t>(caso.megas));
  std::optional<Parada> p = elegir_parada(s, sistema, leidos, azar);
  if (!p) {
    res.sin_parada = true;
    return res;
  }
  const Tramo& tramo = s.tramos[p->tramo];
  const Tramo& previo = s.tramos[p->tramo - 1];
  res.en_cambio = tramo.tipo == Tramo::Tipo::kCambio;

  Carpeta c;
  OpcionesEjecucion op = con_contador(c.ruta());
  op.entorno["TOVARN_PARADA_EN"] = std::to_string(p->escritura);
  Ejecucion r = ejecutar(s.entrada, op);
  std::string base = "tovarn-parada-" + nombre_caso(caso) + "-" + std::to_string(semilla);
  std::ostringstream detalle;
  detalle << "semilla " << semilla << " (" << nombre_caso(caso)
          << "): parada antes de la escritura " << p->escritura << " de " << leidos.size()
          << ", la " << p->en_tramo << " de " << p->del_tramo << " del paso '" << tramo.paso
          << "'\n";
  auto guardar_todo = [&](const std::vector<unsigned char>& parada) {
    fs::path script = guardar(base + ".in", s.entrada);
    fs::path img = guardar(base + ".parada", parada);
    fs::path despues = guardar(base + ".vuelta", leer_imagen(c.ruta(), s.disco));
    detalle << "script " << script << ", imagen al parar " << img << ", imagen tras la vuelta "
            << despues << "\nreproducir, en una carpeta vacia:\n  TOVARN_PARADA_EN=" << p->escritura
            << " LD_PRELOAD=" << TOVARN_PARADA << " SOURCE_DATE_EPOCH=" << kEpocaFija << " "
            << TOVARN_BINARY << " < " << script << "\n  (o: mkdir sistema && cp " << img
            << " sistema/" << s.disco << ")\n"
            << "  " << TOVARN_BINARY << " --reparar " << s.disco << "   (o abra el disco)\n  "
            << TOVARN_BINARY << " --verificar " << s.disco
            << "\no la prueba sola: TOVARN_PARADAS=1 TOVARN_PARADAS_SEMILLA=" << semilla
            << " build/tests/tovarn_e2e --gtest_filter='*Paradas*" << nombre_caso(caso) << "'\n";
  };

  if (r.agotado || r.senal != SIGKILL) {
    res.fallo =
        "el programa no se paro en la escritura elegida (estado " + std::to_string(r.estado) + ")";
    guardar_todo(leer_imagen(c.ruta(), s.disco));
    res.detalle = detalle.str();
    return res;
  }
  // Everything up to the piece under way was shown before the stop.
  if (std::string f = marcas_ausentes(r.salida, s.marcas, previo.marcas); !f.empty()) {
    res.fallo = "antes de la parada: " + f;
    guardar_todo(leer_imagen(c.ruta(), s.disco));
    res.detalle = detalle.str();
    return res;
  }
  std::vector<unsigned char> parada = leer_imagen(c.ruta(), s.disco);
  Ejecucion v0 = correr_en(c.ruta(), {"--verificar", s.disco});
  res.marcada = v0.estado != 0;
  if (caso.vuelta == Vuelta::kMedir) return res;

  std::string dijo;  // what the way back printed
  auto fallar = [&](std::string que) {
    res.fallo = std::move(que);
    guardar_todo(parada);
    detalle << "--verificar al parar (estado " << v0.estado << "):\n"
            << v0.salida.substr(0, 2000) << "la vuelta dijo:\n"
            << dijo;
    res.detalle = detalle.str();
    return res;
  };
  if (caso.vuelta == Vuelta::kReparar) {
    Ejecucion rep = correr_en(c.ruta(), {"--reparar", s.disco});
    dijo = rep.salida.substr(0, 3000) + rep.errores.substr(0, 1000);
    if (rep.estado != 0) return fallar("--reparar salio con estado " + std::to_string(rep.estado));
  } else {
    Ejecucion ab = correr_en(c.ruta(), {}, kSalirAlAbrir);
    // From the disk's choice to its menu, where the recovery speaks.
    std::size_t desde = ab.salida.find("2. Regresar\n");
    std::size_t hasta = ab.salida.find("Opciones de disco:");
    dijo = desde == std::string::npos
               ? ab.salida.substr(0, 3000)
               : ab.salida.substr(desde, std::min<std::size_t>(hasta - desde, 3000));
    if (ab.estado != 0 || ab.salida.find("DISCO: " + s.disco + " \n") == std::string::npos) {
      return fallar("abrir el disco salio con estado " + std::to_string(ab.estado));
    }
  }
  Ejecucion v = correr_en(c.ruta(), {"--verificar", s.disco});
  if (v.estado != 0) {
    return fallar("--verificar tras la vuelta salio con estado " + std::to_string(v.estado) +
                  ":\n" + v.salida.substr(0, 3000));
  }
  std::vector<unsigned char> img = leer_imagen(c.ruta(), s.disco);
  Arbol ext3;
  Arbol fat;
  try {
    ext3 = arbol_ext3(img);
    fat = arbol_fat(img);
  } catch (const std::exception& e) {
    return fallar(std::string("los arboles no se pudieron leer: ") + e.what());
  }
  if (std::string d = diferencia(ext3, fat); !d.empty()) {
    return fallar("las particiones difieren (FAT frente a EXT3: " + d + ")\nEXT3:\n" +
                  describir(ext3) + "FAT:\n" + describir(fat));
  }
  if (ext3 == tramo.arbol) {
    res.despues = true;
  } else if (ext3 != previo.arbol) {
    return fallar("el arbol no es el de antes ni el de despues del cambio (frente al de antes: " +
                  diferencia(previo.arbol, ext3) + "; frente al de despues: " +
                  diferencia(tramo.arbol, ext3) + ")\nqueda:\n" + describir(ext3) + "antes:\n" +
                  describir(previo.arbol) + "despues:\n" + describir(tramo.arbol));
  }
  return res;
}

// Whether the program has `--reparar` (before it, the option is a usage error).
bool hay_reparar() {
  Carpeta c;
  Ejecucion r = correr_en(c.ruta(), {"--reparar", "nada"});
  return r.errores.find("opcion desconocida") == std::string::npos;
}

bool con_marca(const std::vector<unsigned char>& img) {
  for (const auto& bitacora : {bitacora_ext3(img), bitacora_fat(img)}) {
    for (const Log& log : bitacora) {
      if (log.numero(Log::estado) == 2) return true;
    }
  }
  return false;
}

// Why opening a disk cannot bring a stopped change back yet, or empty when it can. A
// small session stopped right before the last write of a folder's creation must leave
// a journal record marked under way (`estado` 2), and opening that disk must touch it.
std::string sin_vuelta_al_abrir() {
  const std::string entrada = "1\nsonda\n4\n2\n1\n2\n1\n2\n1\n3\na\n";
  long long escrituras = 0;
  {
    Carpeta c;
    OpcionesEjecucion op = con_contador(c.ruta());
    op.entorno["TOVARN_PARADA_REGISTRO"] = (c.ruta() / ".escrituras").string();
    ejecutar(entrada, op);
    escrituras = static_cast<long long>(leer_registro(c.ruta() / ".escrituras").size());
  }
  Carpeta c;
  OpcionesEjecucion op = con_contador(c.ruta());
  op.entorno["TOVARN_PARADA_EN"] = std::to_string(escrituras);
  ejecutar(entrada, op);
  std::vector<unsigned char> parada = leer_imagen(c.ruta(), "sonda");
  if (!con_marca(parada)) return "the program does not mark a change under way in its journals";
  correr_en(c.ruta(), {}, kSalirAlAbrir);
  if (leer_imagen(c.ruta(), "sonda") == parada) {
    return "opening a disk whose journal holds a change under way leaves it as it is: the "
           "program does not recover a stopped change at opening yet";
  }
  return "";
}

class Paradas : public ::testing::TestWithParam<Caso> {};

void PrintTo(const Caso& c, std::ostream* os) {
  *os << nombre_caso(c);
}

TEST_P(Paradas, CadaParadaDejaAmbasParticionesComoAntesODespuesDelCambio) {
  const Caso caso = GetParam();
  if (kSanitizado) {
    GTEST_SKIP() << "the write counter is preloaded into the program, which a sanitized "
                    "program does not allow: runs in the plain build";
  }
  if (caso.vuelta == Vuelta::kMedir && std::getenv("TOVARN_PARADAS_MEDIR") == nullptr) {
    GTEST_SKIP() << "a measure, run with TOVARN_PARADAS_MEDIR=1";
  }
  if (caso.vuelta == Vuelta::kReparar && !hay_reparar()) {
    GTEST_SKIP() << "the program has no --reparar yet";
  }
  if (caso.vuelta == Vuelta::kAbrir) {
    if (std::string por_que = sin_vuelta_al_abrir(); !por_que.empty()) GTEST_SKIP() << por_que;
  }
  long long paradas = entorno_o("TOVARN_PARADAS", 6);
  long long pasos = entorno_o("TOVARN_PARADAS_PASOS", 200);
  long long semilla = entorno_o("TOVARN_PARADAS_SEMILLA", 1);

  Cuenta cuenta;
  int detalles = 0;
  auto inicio = std::chrono::steady_clock::now();
  for (long long k = 0; cuenta.paradas < paradas && k < 3 * paradas; ++k) {
    auto s = static_cast<std::uint64_t>(semilla + k);
    Resultado r = probar_parada(caso, s, static_cast<int>(pasos));
    if (r.sin_parada) {
      ++cuenta.sin_parada;
      continue;
    }
    ++cuenta.paradas;
    cuenta.en_cambios += r.en_cambio ? 1 : 0;
    cuenta.marcadas += r.marcada ? 1 : 0;
    if (!r.fallo.empty()) {
      ++cuenta.fallos;
      // The first few in full; the rest only counted.
      if (detalles++ < 3) ADD_FAILURE() << r.fallo << "\n" << r.detalle;
      continue;
    }
    (r.despues ? cuenta.despues : cuenta.antes) += caso.vuelta == Vuelta::kMedir ? 0 : 1;
  }
  auto segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::cout << "[paradas] " << nombre_caso(caso) << ": " << cuenta.paradas << " paradas ("
            << cuenta.en_cambios << " en cambios), " << cuenta.marcadas
            << " imagenes marcadas por --verificar al parar";
  if (caso.vuelta != Vuelta::kMedir) {
    std::cout << "; tras la vuelta " << cuenta.antes << " como antes del cambio, " << cuenta.despues
              << " como despues, " << cuenta.fallos << " fallos";
  }
  std::cout << " (" << cuenta.sin_parada << " sesiones sin donde parar), " << segundos << " s\n";
  EXPECT_EQ(cuenta.fallos, 0);
  EXPECT_EQ(cuenta.paradas, paradas) << "too few sessions had a piece to stop in";
}

std::vector<Caso> casos() {
  std::vector<Caso> v;
  for (Vuelta vuelta : {Vuelta::kReparar, Vuelta::kAbrir, Vuelta::kMedir}) {
    for (Clase clase : {Clase::kExt3, Clase::kFat}) {
      for (int megas : {4, 128}) v.push_back({vuelta, clase, megas});
    }
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Casos, Paradas, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<Caso>& i) {
                           return nombre_caso(i.param);
                         });

}  // namespace
}  // namespace tovarn::prueba
