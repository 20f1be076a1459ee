// Taking entries out of folders and putting them in, on either file system.
#include "reparacion/entradas.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "disco/mbr.h"
#include "espejo/comun.h"
#include "ext3/cadena.h"
#include "ext3/lineas.h"
#include "ext3/particion.h"
#include "ext3/pasos.h"
#include "fat/busqueda.h"
#include "fat/particion.h"
#include "fat/pasos.h"
#include "imagen/errores.h"
#include "registros/ext3.h"
#include "registros/fat.h"

namespace tovarn::reparacion {

namespace {

// Taking out and putting in pick the EXT3 or FAT way from the partition's type. The EXT3 way walks
// inodes down from the root and edits a folder by rewriting its lines; the FAT way finds records
// by level and parent name, then frees or creates them. A path that misses a folder ends in
// DiscoDanado before anything is written. Putting in recurses: the folder first, then its children
// one at a time. Rebuilding a damaged folder works on EXT3 inodes alone, resetting the inode
// before its lines are written.
bool es_ext3(DiscoAbierto& disco, Lado lado) {
  return disco.particion(lado).sistema == SistemaArchivos::kExt3;
}

// The inode of the EXT3 folder at `carpeta`.
long long carpeta_ext3(DiscoAbierto& disco, Lado lado, const std::vector<std::string>& carpeta) {
  // Inode 1 is the root, so an empty path returns 1.
  long long k = 1;
  for (const std::string& nombre : carpeta) {
    PasosEnCarpeta pasos(disco, lado, k);
    std::optional<long long> hijo = pasos.buscar(nombre);
    if (!hijo || !inodo_es(pasos.particion(), *hijo, "dir")) {
      throw DiscoDanado("no existe la carpeta " + nombre);
    }
    k = *hijo;
  }
  return k;
}

// The depth of the entries of the FAT folder at `carpeta`, checking it is there.
long long nivel_fat(DiscoAbierto& disco, Lado lado, const std::vector<std::string>& carpeta) {
  PasosFat fat(disco, lado);
  for (std::size_t i = 0; i < carpeta.size(); ++i) {
    std::string padre = i == 0 ? std::string() : carpeta[i - 1];
    // The name at index i is sought on level i + 1 under the name before it. For {"a", "b"}: "a"
    // on level 1 under "", "b" on level 2 under "a", and the result is 3.
    std::optional<Tabla> t = fat.buscar_entrada(static_cast<long long>(i) + 1, padre, carpeta[i]);
    if (!t || !fat_interno::es_carpeta(*t)) throw DiscoDanado("no existe la carpeta " + carpeta[i]);
  }
  return static_cast<long long>(carpeta.size()) + 1;
}

bool quitar_ext3(DiscoAbierto& disco, Lado lado, const std::vector<std::string>& carpeta,
                 std::string_view nombre, std::string_view fecha) {
  long long k = carpeta_ext3(disco, lado, carpeta);
  PasosEnCarpeta pasos(disco, lado, k);
  std::string actual = texto_de(pasos.particion(), pasos.particion().inodo(k));
  std::string sin_entrada;
  bool hallada = false;
  std::size_t i = 0;
  cada_linea(actual, [&](const LineaCarpeta& l) {
    // The first two lines are kept whatever they name. The count must stay left of the && so that
    // it advances on each line. After those two, every line with the name is dropped, not just the
    // first.
    if (i++ >= 2 && l.nombre == nombre) {
      hallada = true;
    } else {
      reconstruir_en(sin_entrada, l);
    }
    return true;
  });
  // When no line matched, the folder is neither rewritten nor dated.
  if (hallada) pasos.reescribir_carpeta(sin_entrada, fecha);
  return hallada;
}

bool quitar_fat(DiscoAbierto& disco, Lado lado, const std::vector<std::string>& carpeta,
                std::string_view nombre) {
  long long nivel = nivel_fat(disco, lado, carpeta);
  std::string padre = carpeta.empty() ? std::string() : carpeta.back();
  fat_interno::ParticionFat p = fat_interno::abrir_particion_fat(disco, lado);
  std::optional<fat_interno::EntradaFat> e =
      fat_interno::buscar_en_carpeta(p, nivel, padre, nombre);
  if (!e) return false;
  // A folder's entries are filed under its name and depth, not linked from it: they go
  // with it, or a folder put there again under the name would find them as its own.
  // One scan of the table files every record deeper than the entry under its folder
  // (depth and parent name); the folders under the entry are then followed from there.
  std::vector<std::pair<long long, Tabla>> libres{{e->numero, fat_interno::tabla_libre()}};
  if (fat_interno::es_carpeta(e->tabla)) {
    struct Hijo {
      long long numero;
      bool carpeta;
      std::string nombre;
    };
    // Keyed by the level and parent name a record carries, which is how a folder's entries are
    // told apart here.
    std::map<std::pair<long long, std::string>, std::vector<Hijo>> por_carpeta;
    fat_interno::LectorRegion tabla = fat_interno::lector_tabla(p);
    for (long long k = 1; k <= p.l.n; ++k) {
      // The second argument is how many records remain from k to the end: with n = 10 it is 10 at
      // k = 1 and 1 at k = 10.
      auto r = tabla.registro(k, p.l.n - k + 1);
      if (fat_interno::es_libre(r) || k == e->numero) continue;
      const long long su_nivel = leer_numero_campo(r, Tabla::nivel);
      if (su_nivel <= nivel) continue;
      por_carpeta[{su_nivel, leer_texto(r, Tabla::padre)}].push_back(
          {k, fat_interno::es_carpeta(r), leer_texto(r, Tabla::nombre)});
    }
    // The entry's own children come first: for a folder "x" on level 2 the walk starts at (3,
    // "x"), and a subfolder "y" found there adds (4, "y").
    std::vector<std::pair<long long, std::string>> por_ver{{nivel + 1, std::string(nombre)}};
    std::set<std::pair<long long, std::string>> vistas;
    while (!por_ver.empty()) {
      auto carpeta_vista = por_ver.back();
      por_ver.pop_back();
      // Subfolders with the same name on one level share a key; following it once keeps their
      // records from being listed twice.
      if (!vistas.insert(carpeta_vista).second) continue;
      auto hijos = por_carpeta.find(carpeta_vista);
      if (hijos == por_carpeta.end()) continue;
      for (const Hijo& h : hijos->second) {
        libres.push_back({h.numero, fat_interno::tabla_libre()});
        if (h.carpeta) por_ver.push_back({carpeta_vista.first + 1, h.nombre});
      }
    }
  }
  // The walk gathers numbers folder by folder; they are handed on in ascending order, each once.
  std::sort(libres.begin(), libres.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  libres.erase(std::unique(libres.begin(), libres.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               libres.end());
  fat_interno::escribir_tablas(p, libres);
  return true;
}

void poner_ext3(DiscoAbierto& disco, Lado lado, long long k, const Nodo& nodo,
                std::string_view fecha) {
  if (!nodo.legible) throw DiscoDanado("no se puede copiar una entrada ilegible");
  PasosEnCarpeta pasos(disco, lado, k);
  // These checks come before the creation, so a taken name or a lack of room leaves this folder as
  // it was.
  if (pasos.repetidos(nodo.nombre) != 0) throw DiscoDanado("el nombre " + nodo.nombre + " ya esta");
  long long largo = nodo.carpeta ? 0 : espejo::longitud(nodo.contenido);
  if (!pasos.hay_espacio(nodo.nombre, nodo.carpeta, largo)) {
    throw DiscoDanado("no hay espacio para " + nodo.nombre);
  }
  if (!nodo.carpeta) {
    pasos.crear_archivo(nodo.nombre, nodo.contenido, fecha);
    return;
  }
  pasos.crear_carpeta(nodo.nombre, fecha);
  // The children need the new folder's inode number, so it is looked up by name through steps
  // opened after the creation.
  PasosEnCarpeta despues(disco, lado, k);
  std::optional<long long> nueva = despues.buscar(nodo.nombre);
  if (!nueva) throw DiscoDanado("la carpeta " + nodo.nombre + " no quedo creada");
  // Room is checked entry by entry: a failure among the children leaves the folder and those
  // already put in place.
  for (const Nodo& h : nodo.hijos) poner_ext3(disco, lado, *nueva, h, fecha);
}

void poner_fat(DiscoAbierto& disco, Lado lado, long long nivel, const std::string& padre,
               const Nodo& nodo, std::string_view fecha) {
  if (!nodo.legible) throw DiscoDanado("no se puede copiar una entrada ilegible");
  if (!espejo::profundidad_valida(nivel)) throw DiscoDanado("profundidad maxima alcanzada");
  {
    PasosFat fat(disco, lado);
    if (fat.buscar_entrada(nivel, padre, nodo.nombre)) {
      throw DiscoDanado("el nombre " + nodo.nombre + " ya esta");
    }
    // Children are filed by level and parent name alone, so two folders "x" on one level, even
    // under different parents, would share their entries.
    if (nodo.carpeta && fat.existe_carpeta_nivel(nodo.nombre, nivel)) {
      throw DiscoDanado("ya hay una carpeta " + nodo.nombre + " en el nivel");
    }
    // A folder is asked for with -1, a file with its length, which may be 0.
    if (!fat.hay_espacio_crear(nodo.carpeta ? -1 : espejo::longitud(nodo.contenido))) {
      throw DiscoDanado("no hay espacio para " + nodo.nombre);
    }
  }
  PasosFat fat(disco, lado);
  if (!nodo.carpeta) {
    fat.crear_archivo(nodo.nombre, nodo.contenido, nivel, padre, fecha);
    return;
  }
  fat.crear_carpeta(nodo.nombre, nivel, padre, fecha);
  // Children go one level deeper with this folder's name as parent; the depth check at the top
  // ends a tree that is too deep.
  for (const Nodo& h : nodo.hijos) poner_fat(disco, lado, nivel + 1, nodo.nombre, h, fecha);
}

}  // namespace

// The date is used on EXT3, where the folder is rewritten; the FAT way frees records and stamps
// nothing.
bool quitar_entrada(DiscoAbierto& disco, Lado lado, const std::vector<std::string>& carpeta,
                    std::string_view nombre, std::string_view fecha) {
  return es_ext3(disco, lado) ? quitar_ext3(disco, lado, carpeta, nombre, fecha)
                              : quitar_fat(disco, lado, carpeta, nombre);
}

void poner_entrada(DiscoAbierto& disco, Lado lado, const std::vector<std::string>& carpeta,
                   const Nodo& nodo, std::string_view fecha) {
  if (es_ext3(disco, lado)) {
    poner_ext3(disco, lado, carpeta_ext3(disco, lado, carpeta), nodo, fecha);
  } else {
    poner_fat(disco, lado, nivel_fat(disco, lado, carpeta),
              carpeta.empty() ? std::string() : carpeta.back(), nodo, fecha);
  }
}

void rehacer_carpeta(DiscoAbierto& disco, Lado lado, const Nodo& carpeta, std::string_view fecha) {
  {
    // The block closes this view of the partition before the rewrite below opens its own, which
    // has to start from the inode just written.
    ParticionExt3 p(disco, lado);
    Inodo ino = p.inodo(carpeta.numero);
    if (!ino.es(Inodo::i_tipo, "dir")) throw DiscoDanado("no es una carpeta");
    // Index 0 is left alone, so the folder keeps its first block; indexes 1 to 3 are zeroed.
    for (int k = 1; k < 4; ++k) ino.poner(Inodo::kBloques[static_cast<std::size_t>(k)], "0");
    ino.poner(Inodo::i_Iblock, "0");
    p.escribir_inodo(carpeta.numero, ino);
  }
  PasosEnCarpeta(disco, lado, carpeta.numero).reescribir_carpeta(carpeta.contenido, fecha);
}

}  // namespace tovarn::reparacion
