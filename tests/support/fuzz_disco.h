// The disk of a fuzzing target's sessions, kept from run to run so that a run costs what
// its session does rather than what copying and verifying a whole image costs.
//
// Each run starts from one of a few base images. The environment notes every page that a
// write reaches, and the harness every page it patches: putting a base back then copies
// only those pages and, when the base is another one, the pages in which the two bases
// differ. The verifier's verdict on the image a run leaves is kept by the exact bytes in
// which that image differs from its base (found in those pages alone): the verifier reads
// nothing but the image (the environment's faults are never armed here), so an image
// with the same bytes gets the same verdict, and it is verified only the first time. The
// verifier opens the image read-only; that it leaves the image as it found it is checked
// by the environment's count of writes, which a write, even a refused one, moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imagen/imagen_memoria.h"

namespace tovarn::prueba {

class DiscoFuzz {
 public:
  DiscoFuzz();

  EntornoMemoria& entorno() { return entorno_; }

  // kRutaFuzz holds `base` from now on. Bases are kept by address: each must outlive
  // this object and never change.
  void cargar(const std::vector<unsigned char>& base);

  // Writes `bytes` from `offset` (cut at the image's end) as damage made by hand.
  void parchear(std::uint64_t offset, std::string_view bytes);

  // verificar_sesion on the image as it is now (the same status, report and `fallo`), or
  // the status and report of its first run on an image with these same bytes. Only
  // verdicts without a `fallo` are kept.
  int verificar(std::string& informe, std::string& fallo);

 private:
  // The kept verdicts, in room taken beforehand and reused: libFuzzer takes a run that
  // leaves more memory taken than it found for a leak, and runs it again to see.
  class Veredictos {
   public:
    Veredictos();
    // The verdict kept under `clave`, or false.
    bool buscar(std::string_view clave, int& estado, std::string& informe) const;
    // Keeps a verdict; when the room is full every verdict is dropped first.
    void guardar(std::string_view clave, int estado, std::string_view informe);

   private:
    struct Entrada {
      std::size_t hash = 0;
      std::size_t desde = 0;  // the key, then the report, in texto_
      std::uint32_t largo_clave = 0;
      std::uint32_t largo_informe = 0;
      int estado = 0;
      bool usada = false;
    };
    static constexpr std::size_t kEntradas = std::size_t{1} << 15;  // a power of two
    static constexpr std::size_t kMaxUsadas = kEntradas / 2;
    static constexpr std::size_t kTexto = std::size_t{12} << 20;
    void vaciar();
    std::vector<Entrada> entradas_;
    std::vector<char> texto_;
    std::size_t usado_ = 0;
    std::size_t usadas_ = 0;
  };

  // True when the image is there with its base's size, so that the pages noted are
  // every page in which it can differ from the base.
  bool al_dia();
  // The pages noted since the base was put back, sorted, each once.
  const std::vector<std::uint64_t>& tocadas();
  // clave_: the base's address, then each block of kBloque bytes in which the image
  // differs from its base, after its position.
  void armar_clave();
  // By page of a base, whether it holds only zeros (most do): the image's page is then
  // compared with zeros, which reads it alone.
  const std::vector<bool>& paginas_en_cero(const std::vector<unsigned char>& base);
  const std::vector<std::uint64_t>& entre_bases(const std::vector<unsigned char>& a,
                                                const std::vector<unsigned char>& b);

  static constexpr std::size_t kPagina = EntornoMemoria::kPaginaEscrita;
  static constexpr std::size_t kBloque = 64;

  EntornoMemoria entorno_;
  const std::vector<unsigned char>* base_ = nullptr;
  std::map<std::pair<const void*, const void*>, std::vector<std::uint64_t>> entre_bases_;
  std::map<const void*, std::vector<bool>> en_cero_;
  Veredictos veredictos_;
  std::string clave_;
  std::vector<std::uint64_t> tocadas_;
};

}  // namespace tovarn::prueba
