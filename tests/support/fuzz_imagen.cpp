// The damaged-image fuzzing harness: the populated disk, the patches and the script.
#include "support/fuzz_imagen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "disco/mbr.h"
#include "imagen/imagen_memoria.h"
#include "registros/disco.h"
#include "registros/ext3.h"
#include "registros/fat.h"
#include "support/disco_prueba.h"
#include "support/fuzz_disco.h"
#include "support/fuzz_sesion.h"

namespace tovarn::prueba {

namespace {

const std::string kLarga =
    "En un lugar de la Mancha, de cuyo nombre no quiero acordarme, no ha mucho tiempo "
    "que vivia un hidalgo de los de lanza en astillero, adarga antigua, rocin flaco y "
    "galgo corredor. Una olla de algo mas vaca que carnero, salpicon las mas noches, "
    "duelos y quebrantos los sabados, lentejas los viernes, algun palomino de anadidura "
    "los domingos, consumian las tres partes de su hacienda.";

std::string trozo(std::size_t n) {
  std::string s;
  while (s.size() < n) s += kLarga;
  return s.substr(0, n);
}

// Folders docs (holding the file carta2 and the folder viejo, which holds hondo) and
// the file notas at the root; a folder, a file and a rename undone on the way, so
// that freed records lie among used ones and both journals hold every kind of record.
std::string guion_poblacion() {
  return "1\n"         // mount; root: . ..
         "3\ndocs\n"   // create folder
         "4\nfotos\n"  // create folder
         "9\nnotas\n" +
         trozo(300) +
         "\n"   // create file (continuation inode)
         "3\n"  // enter docs
         "7\ncarta\n" +
         trozo(150) +
         "\n"                   // create file
         "4\nviejo\n"           // create folder
         "9\nborrar\nx\n"       // create file
         "11\nborrar\n"         // delete file
         "11\ncarta\ncarta2\n"  // rename file
         "4\n"                  // enter viejo
         "7\nhondo\n" +
         trozo(80) +
         "\n"    // create file
         "14\n"  // leave viejo
         "15\n"  // leave docs
         "5\n1\n" +
         trozo(400) +
         "\n"          // edit notas
         "7\nfotos\n"  // delete folder
         "15\n"        // leave the root
         "9\n";
}

// The fixed script in pieces, for one kind of active partition. The navigator's pieces
// start and end at the top folder, which `salir` leaves.
struct Guion {
  std::string recorridos;
  std::string navegar;
  std::string cambios;
  std::string salir;
  std::string vistas;    // the boot record and system data displays
  std::string reportes;  // every report
};

// A part of the script, as one session from the disk menu to its exit.
std::string armar(const Guion& g, Parte parte) {
  const std::string montar = "1\n";
  const std::string fin = "9\n";
  switch (parte) {
    case Parte::kRecorridos:
      return montar + g.recorridos + g.salir + fin;
    case Parte::kNavegar:
      return montar + g.navegar + g.salir + g.vistas + fin;
    case Parte::kCambios:
      return montar + g.cambios + g.salir + fin;
    case Parte::kReportes:
      return g.reportes + fin;
    case Parte::kVerificar:
      return "";
    case Parte::kTodo:
      break;
  }
  return montar + g.recorridos + g.navegar + g.cambios + g.salir + g.vistas + g.reportes + fin;
}

// On an EXT3-active disk: every walk, display and report, and one change of each kind.
// Root: docs (3), notas (4).
Guion guion_ext3() {
  Guion g;
  g.recorridos =
      "7\n"                     // recursive listing
      "8\nviejo\n"              // folder search
      "12\nhondo\n"             // file search
      "13\ndocs/viejo/hondo\n"  // path trace
      "14\n3\n";                // block display
  g.navegar =
      "3\n"     // enter docs: carta2 (3), viejo (4)
      "3\n2\n"  // open carta2, leave
      "4\n"     // enter viejo: hondo (3)
      "3\n2\n"  // open hondo, leave
      "6\n"     // list viejo
      "14\n"    // leave viejo
      "15\n";   // leave docs
  g.cambios = "4\n1\n" + trozo(200) +
              "\n"          // edit notas
              "5\nnueva\n"  // create folder
              "10\nf2\n" +
              trozo(70) +
              "\n"                    // create file
              "12\nf2\n"              // delete file
              "7\nnueva\n"            // delete folder
              "11\nnotas\nnotas2\n";  // rename file
  g.salir = "15\n";
  g.vistas = "7\n\n8\n\n";
  g.reportes = "6\n1\n\n2\n\n3\n\n4\n";  // the three reports
  return g;
}

// The same on the FAT-active disk. Top level: docs (1), notas (2).
Guion guion_fat() {
  Guion g;
  g.recorridos =
      "5\n"           // recursive listing
      "6\nviejo\n"    // folder search
      "10\nhondo\n";  // file search
  g.navegar =
      "1\n"     // enter docs: carta2 (1), viejo (2)
      "1\n2\n"  // open carta2, leave
      "2\n"     // enter viejo: hondo (1)
      "1\n2\n"  // open hondo, leave
      "4\n"     // list viejo
      "10\n"    // leave viejo
      "11\n";   // leave docs
  g.cambios = "2\n1\n" + trozo(200) +
              "\n"          // edit notas
              "3\nnueva\n"  // create folder
              "8\nf2\n" +
              trozo(70) +
              "\n"                   // create file
              "10\nf2\n"             // delete file
              "5\nnueva\n"           // delete folder
              "9\nnotas\nnotas2\n";  // rename file
  g.salir = "11\n";
  g.vistas = "7\n\n8\n\n";
  g.reportes = "6\n1\n\n2\n\n3\n";  // the two reports
  return g;
}

[[noreturn]] void arnes_roto(const std::string& que, const std::string& salida) {
  std::fprintf(stderr, "El disco poblado del arnes no es sano: %s\n%s\n", que.c_str(),
               salida.c_str());
  std::abort();
}

std::vector<unsigned char> correr_guion(const std::vector<unsigned char>& bytes,
                                        const std::string& guion) {
  EntornoMemoria entorno;
  cargar_imagen(entorno, bytes);
  SesionFuzz s = correr_sesion(entorno, guion);
  if (!s.fallo.empty()) arnes_roto(s.fallo, s.salida);
  if (hay_dano(s.salida)) arnes_roto("se dio por danado", s.salida);
  return entorno.bytes(kRutaFuzz);
}

struct Poblado {
  std::vector<unsigned char> bytes;
  // The byte ranges [desde, hasta) that the records in use occupy, sorted, disjoint.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> zonas;
  std::uint64_t total_zonas = 0;
};

std::vector<std::pair<std::uint64_t, std::uint64_t>> unir(
    std::vector<std::pair<std::uint64_t, std::uint64_t>> v) {
  std::sort(v.begin(), v.end());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> r;
  for (const auto& z : v) {
    if (!r.empty() && z.first <= r.back().second) {
      r.back().second = std::max(r.back().second, z.second);
    } else {
      r.push_back(z);
    }
  }
  return r;
}

Poblado poblar(bool fat_activa) {
  const std::vector<unsigned char> fresco = DiscoPrueba(Orden::kExt3Fat).bytes();
  Poblado p;
  p.bytes = correr_guion(fresco, guion_poblacion());
  if (fat_activa) p.bytes = correr_guion(p.bytes, "5\n9\n");

  constexpr std::uint64_t kMargen = 48;
  const std::uint64_t tamano = p.bytes.size();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> zonas;
  zonas.emplace_back(0, kOffsetMbr + Mbr::kTamano);
  Mbr mbr;
  std::memcpy(mbr.bytes.data(), p.bytes.data() + kOffsetMbr, Mbr::kTamano);
  for (const Campo* c : {&Mbr::inicio_activa, &Mbr::inicio_raid}) {
    const auto inicio = static_cast<std::uint64_t>(mbr.numero(*c));
    zonas.emplace_back(inicio, std::min(tamano, inicio + Boot::kTamano));
  }
  for (std::uint64_t i = 0; i < tamano; ++i) {
    if (p.bytes[i] == fresco[i]) continue;
    std::uint64_t j = i;
    while (j < tamano && p.bytes[j] != fresco[j]) ++j;
    zonas.emplace_back(i > kMargen ? i - kMargen : 0, std::min(tamano, j + kMargen));
    i = j;
  }
  p.zonas = unir(std::move(zonas));
  for (const auto& z : p.zonas) p.total_zonas += z.second - z.first;
  return p;
}

const Poblado& poblado(bool fat_activa) {
  static const Poblado ext3 = poblar(false);
  static const Poblado fat = poblar(true);
  return fat_activa ? fat : ext3;
}

constexpr std::uint32_t kEnTodaLaImagen = 0x80000000u;

std::uint64_t ubicar(const Poblado& p, std::uint32_t offset) {
  if (offset & kEnTodaLaImagen) return (offset & ~kEnTodaLaImagen) % p.bytes.size();
  std::uint64_t k = offset % p.total_zonas;
  for (const auto& z : p.zonas) {
    if (k < z.second - z.first) return z.first + k;
    k -= z.second - z.first;
  }
  return 0;
}

std::string guion(bool fat_activa, Parte parte) {
  static const Guion ext3 = guion_ext3();
  static const Guion fat = guion_fat();
  return armar(fat_activa ? fat : ext3, parte);
}

// The parts a fuzzer's case can choose: all but the whole script, which costs as much as
// all of them together, and whose cases (having the most features) would soon be most
// of the corpus.
constexpr int kPartesSueltas = 5;

}  // namespace

const std::vector<unsigned char>& disco_poblado(bool fat_activa) {
  return poblado(fat_activa).bytes;
}

CasoImagen leer_caso(std::string_view datos) {
  CasoImagen caso;
  if (datos.empty()) return caso;
  const auto primero = static_cast<unsigned char>(datos[0]);
  caso.fat_activa = primero & 1;
  caso.parte = static_cast<Parte>(1 + (primero >> 1) % kPartesSueltas);
  const Poblado& p = poblado(caso.fat_activa);
  std::size_t i = 1;
  while (caso.parches.size() < kMaxParches && i + 5 <= datos.size()) {
    std::uint32_t offset = 0;
    for (int b = 3; b >= 0; --b) {
      offset = (offset << 8) | static_cast<unsigned char>(datos[i + static_cast<std::size_t>(b)]);
    }
    const std::size_t largo = (static_cast<unsigned char>(datos[i + 4]) & 0x0f) + 1u;
    i += 5;
    if (i + largo > datos.size()) break;
    caso.parches.push_back({ubicar(p, offset), std::string(datos.substr(i, largo))});
    i += largo;
  }
  return caso;
}

std::string escribir_caso(const CasoImagen& caso) {
  const int parte = caso.parte == Parte::kTodo ? 0 : static_cast<int>(caso.parte) - 1;
  std::string d(1, static_cast<char>((caso.fat_activa ? 1 : 0) | (parte << 1)));
  for (const Parche& parche : caso.parches) {
    const auto offset = static_cast<std::uint32_t>(parche.offset) | kEnTodaLaImagen;
    for (int b = 0; b < 4; ++b) d += static_cast<char>((offset >> (8 * b)) & 0xff);
    d += static_cast<char>((parche.bytes.size() - 1) & 0x0f);
    d += parche.bytes.substr(0, 16);
  }
  return d;
}

SesionFuzz correr_caso(const CasoImagen& caso) {
  // One disk for every run, put back from the populated one by what the last run changed.
  static DiscoFuzz disco;
  disco.cargar(disco_poblado(caso.fat_activa));
  for (const Parche& parche : caso.parches) disco.parchear(parche.offset, parche.bytes);
  SesionFuzz s;
  if (caso.parte != Parte::kVerificar) {
    s = correr_sesion(disco.entorno(), guion(caso.fat_activa, caso.parte));
  }
  // The verifier reads every damaged image its own part hands it, and the images that
  // the changes left; the other parts write no more than the mount stamps.
  const bool verificar = caso.parte == Parte::kTodo || caso.parte == Parte::kCambios ||
                         caso.parte == Parte::kVerificar;
  if (s.fallo.empty() && verificar) {
    std::string informe;
    disco.verificar(informe, s.fallo);
  }
  return s;
}

std::string probar_caso(const CasoImagen& caso) {
  return correr_caso(caso).fallo;
}

std::string fuzz_imagen(std::string_view datos) {
  return probar_caso(leer_caso(datos));
}

std::string salida_sin_parches(bool fat_activa) {
  EntornoMemoria entorno;
  cargar_imagen(entorno, disco_poblado(fat_activa));
  return correr_sesion(entorno, guion(fat_activa, Parte::kTodo)).salida;
}

}  // namespace tovarn::prueba
