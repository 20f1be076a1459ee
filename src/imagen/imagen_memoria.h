// Disk images held in memory, for tests and fuzzing: their bytes are a buffer reached
// through the same code as a real file's mapping (ArchivoEnBytes), behind faults that
// can be armed (a failing read, a short write).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "imagen/imagen.h"

namespace tovarn {

class EntornoMemoria : public EntornoImagenes {
 public:
  using EntornoImagenes::abrir;
  std::unique_ptr<ArchivoImagen> abrir(const std::string& ruta, Apertura& estado) override;
  // Read-only: every write through it fails. kEnUso while the image is held.
  std::unique_ptr<ArchivoImagen> abrir_lectura(const std::string& ruta, Apertura& estado) override;
  bool crear(const std::string& ruta, std::uint64_t tamano) override;
  bool existe(const std::string& ruta) const override { return imagenes_.count(ruta) != 0; }
  // Holds are kept in this environment: a second hold on the same image is kEnUso.
  Reserva reservar(const std::string& ruta) override;

  // The bytes of an image; created empty when absent. An image open while they are made
  // shorter finds its bytes lost (damage), as a file shortened under its mapping.
  std::vector<unsigned char>& bytes(const std::string& ruta) { return imagenes_[ruta]; }
  bool reservada(const std::string& ruta) const { return reservadas_.count(ruta) != 0; }

  // Creation fails (and leaves nothing) while this is set.
  bool fallar_creacion = false;
  // Opening for writing is refused (kNoEscribible), as for a read-only file, while
  // openings for reading go on.
  bool negar_escritura = false;
  // Reserving an image's space fails (ArchivoImagen::asegurar_espacio), as on a full
  // file system; `espacio_asegurado` counts the attempts.
  bool sin_espacio = false;
  long long espacio_asegurado = 0;

  // Faults: the k-th read (or write) from now on, counted from 1, fails; 0 disarms.
  // A failing write stores only its first half, as a short write would, or nothing at
  // all while `fallar_sin_guardar` is set (a stop right after the write before it).
  long long fallar_lectura = 0;
  long long fallar_escritura = 0;
  bool fallar_sin_guardar = false;
  long long lecturas = 0;
  long long escrituras = 0;
  // While set, every write that reaches an image (a zeroing too, a failed one's stored
  // half too) adds the numbers of the pages of kPaginaEscrita bytes it touched to
  // `paginas_escritas`, in the order written, repeats kept: so that a caller putting an
  // image back knows which pages to look at without comparing it whole.
  bool anotar_escritas = false;
  static constexpr std::uint64_t kPaginaEscrita = 4096;
  std::vector<std::uint64_t> paginas_escritas;

  // Reads are copies only: no image offers a view of its bytes (ArchivoImagen::ver), as
  // an image that keeps them nowhere in memory would not, so that the readers' way
  // without views is tested too.
  bool sin_vistas = false;
  // Each image tells its pages (4096 bytes) of zeros as holes (ArchivoImagen::con_datos),
  // as a sparse file tells the space it was never given.
  bool con_huecos = false;

 private:
  std::map<std::string, std::vector<unsigned char>> imagenes_;
  std::set<std::string> reservadas_;

 public:
  // Report files are real files (as by default), with faults that can be armed: their
  // creation refused, the k-th write from now on (counted from 1; 0 disarms) taking only
  // its first half and failing, as on a full file system, or the file's close failing.
  std::unique_ptr<ArchivoReporte> crear_reporte(const std::string& ruta) override;
  bool fallar_creacion_reporte = false;
  long long fallar_escritura_reporte = 0;
  bool fallar_cierre_reporte = false;
  // Reports go nowhere: their bytes are formatted and taken, and publishing them succeeds,
  // with no file made (for the fuzzing sessions, which never read them and would spend
  // most of a report's time in the file system).
  bool reportes_sin_archivo = false;
};

}  // namespace tovarn
