// Reading a partition's records into the picture's model, as the verifier reads them:
// whole regions in large runs, every number checked
// against its region before it is followed, every walk bounded by the records it marks.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imagen/imagen.h"
#include "mapa/modelo.h"
#include "verificador/informe.h"
#include "verificador/lectura.h"

namespace tovarn::mapa {

// Calls f(k, bytes) for records k = 1..cuantos of R::kTamano bytes from absolute
// `inicio`: the verifier's scan, which looks at each run in place where the image keeps
// it in memory (the picture scans both journals whole after the verifier has, and copying
// them again took a third of its time on a 128 MB disk, bench/mapa.sh).
template <class R, class F>
void recorrer(Imagen& img, long long inicio, long long cuantos, F&& f) {
  verificacion::recorrer_registros<R>(img, inicio, cuantos, std::forward<F>(f));
}

// The regions the verifier's checks have looked at, with their records in use: a journal
// slot kept as the picture's record of it, a FAT table or data record as its bytes. The
// picture then takes them from here instead of scanning those regions again (most of its
// own reading on a 128 MB disk, bench/mapa.sh).
class BitacorasVistas : public verificacion::VistaRegistros {
 public:
  void region(long long inicio, long long tamano, long long n) override;
  void registro(long long k, std::span<const unsigned char> bytes) override;
  // The records of the slots in use of the journal of `slots` slots from `inicio`, in
  // slot order, moved out; false when no check looked at that journal.
  bool tomar(long long inicio, long long slots, std::vector<RegistroBitacora>& registros);
  // Calls f(k, bytes) for each record in use, in order, of the region of `n` records of
  // `tamano` bytes from `inicio`; false (and no call) when no check looked at it.
  template <class F>
  bool recorrer(long long inicio, long long tamano, long long n, F&& f) {
    Vista* v = buscar(inicio, tamano, n);
    if (v == nullptr) return false;
    const auto t = static_cast<std::size_t>(tamano);
    for (std::size_t i = 0; i < v->numeros.size(); ++i) {
      f(v->numeros[i], std::span<const unsigned char>(v->bytes.data() + i * t, t));
    }
    return true;
  }

 private:
  struct Vista {
    long long inicio = 0;
    long long tamano = 0;
    long long n = 0;
    std::vector<RegistroBitacora> registros;  // a journal's
    std::vector<long long> numeros;           // another region's records in use
    std::vector<unsigned char> bytes;         // and their bytes, end to end
    bool tomada = false;
  };
  // The region, once: false when it was taken already or never looked at.
  Vista* buscar(long long inicio, long long tamano, long long n);
  std::vector<Vista> vistas_;
  std::size_t actual_ = 0;  // the one being scanned; vistas_.size() for none (a repeat)
};

// Fills an EXT3 partition whose `inicio` and `n` are set: its regions, the grids of
// inodes and blocks (in use by the bitmaps, each owned by the entry the folder tree
// reaches it from) and the tree walked from inode 1; then its journal.
void leer_ext3(Imagen& img, ParticionMapa& p, BitacorasVistas* vistas = nullptr);

// Fills a FAT partition whose `inicio` and `n` are set: its regions, the grids of table
// and data records (in use by their `estado`; a table record owned by its entry, a data
// record by the file whose chain reaches it), the tree as the table's `nivel` and
// `padre` place each entry; then its journal.
void leer_fat(Imagen& img, ParticionMapa& p, BitacorasVistas* vistas = nullptr);

// Adds the journal of n slots from absolute `inicio`: its grid (a slot is in use when its
// `estado` reads non-zero) and a record for each slot in use, taken from `vistas` where
// the verifier has looked at that journal.
void leer_bitacora(Imagen& img, long long inicio, ParticionMapa& p,
                   BitacorasVistas* vistas = nullptr);

// The paths of the entries a journal record concerns, from the top folder: the entry it
// created, deleted or edited, and for a rename the old path and the new one. `path` is
// the navigator's path the record stores ("dk://docs/"); what precedes "://" is dropped.
std::vector<std::string> rutas_de_registro(std::string_view operacion, std::string_view path,
                                           std::string_view contenido);

// The path of an entry called `nombre` in the folder at `carpeta` ("/" the top folder).
std::string ruta_hija(const std::string& carpeta, std::string_view nombre);

}  // namespace tovarn::mapa
