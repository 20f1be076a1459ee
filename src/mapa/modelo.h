// What the picture of a disk shows, read from its image: the regions, every record of
// each file system with its state and owner, both folder trees, both journals and the
// verifier's findings. Texts are kept as the image holds them (raw bytes).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tovarn::mapa {

// A byte range of the image, named as the page's data-particion and data-region name it
// ("disco" for the header, the boot record and the unused bytes).
struct Region {
  std::string particion;
  std::string region;
  long long inicio = 0;  // absolute
  long long tamano = 0;
};

// One region of numbered records, drawn as a grid of cells.
struct Grilla {
  std::string particion;  // "EXT3" or "FAT"
  std::string region;     // "inodos", "bloques", "tablas", "datos", "bitacora"
  std::string titulo;     // what the page calls it
  std::string registro;   // what one record is called, for the hover
  long long inicio = 0;   // absolute offset of record 1
  long long tamano_registro = 0;
  long long n = 0;
  std::vector<unsigned char> usado;          // [k - 1]
  std::vector<std::int32_t> dueno;           // [k - 1]: index of the owning entry + 1; 0 none
  std::vector<unsigned char> hallazgo;       // [k - 1]: a finding concerns it
  std::map<long long, std::string> detalle;  // the main fields of each record in use

  // A grid of `registros` records, every one free, unowned and unmarked.
  static Grilla nueva(std::string particion, std::string region, std::string titulo,
                      std::string registro, long long inicio, long long tamano_registro,
                      long long registros) {
    Grilla g;
    g.particion = std::move(particion);
    g.region = std::move(region);
    g.titulo = std::move(titulo);
    g.registro = std::move(registro);
    g.inicio = inicio;
    g.tamano_registro = tamano_registro;
    g.n = registros;
    const auto m = static_cast<std::size_t>(registros);
    g.usado.assign(m, 0);
    g.dueno.assign(m, 0);
    g.hallazgo.assign(m, 0);
    return g;
  }
  bool contiene(long long k) const { return k >= 1 && k <= n; }
  std::size_t i(long long k) const { return static_cast<std::size_t>(k - 1); }
};

// A folder or file of a file system's tree.
struct Entrada {
  std::string ruta;    // from the top folder: "/", "/docs", "/docs/a.txt"
  std::string nombre;  // "/" for the top folder
  bool carpeta = false;
  int padre = -1;          // index of its folder; -1 for the top folder
  long long registro = 0;  // its inode or table record; 0 for the FAT top folder
  bool hallazgo = false;   // a finding names its path
};

// A journal slot in use.
struct RegistroBitacora {
  long long ranura = 0;
  std::string operacion;
  std::string path;
  std::string contenido;
  std::string fecha;
  std::vector<std::string> rutas;  // the entries it concerns, as Entrada::ruta
};

struct ParticionMapa {
  std::string sistema;  // "EXT3" or "FAT"
  bool activa = false;
  long long inicio = 0;  // where the boot record puts it
  long long tamano = 0;  // what the boot record gives it, cut at the image's end
  long long usados = 0;  // what its file system takes
  long long n = 0;       // records of each region
  std::string raiz;      // FAT: the boot's `raiz`
  std::vector<Region> regiones;
  std::vector<Grilla> grillas;
  std::vector<Entrada> entradas;  // [0] the top folder; a folder before its entries
  std::vector<RegistroBitacora> bitacora;
  std::vector<std::string> hallazgos_region;  // regions a finding names as a whole

  Grilla* grilla(const std::string& region) {
    for (Grilla& g : grillas) {
      if (g.region == region) return &g;
    }
    return nullptr;
  }
};

struct Modelo {
  std::string nombre;
  long long tamano = 0;  // bytes
  long long particiones = 0;
  std::vector<Region> disco;                    // header, boot record and unused bytes, in order
  std::vector<ParticionMapa> particiones_mapa;  // in disk order
  std::vector<std::string> hallazgos;           // the verifier's lines, in order found
  std::vector<std::string> hallazgos_disco;     // "cabecera", "mbr" when a finding names them
};

}  // namespace tovarn::mapa
