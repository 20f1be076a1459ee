// The disk of a fuzzing target's sessions, kept from run to run so that a run costs what
// its session does rather than what copying and verifying a whole image costs.
//
// Each run starts from one of a few base images. Whenever the image is compared with its
// base (every byte, in words), the pages that differ are found; putting a base back then
// copies only those and, when the base is another one, the pages in which the two bases
// differ. The verifier's verdict on the image a run leaves is kept by the exact bytes in
// which that image differs from its base: the verifier reads nothing but the image (the
// environment's faults are never armed here), so an image with the same bytes gets the
// same verdict, and it is verified only the first time. The check that the verifier
// leaves the image as it found it compares the same way, before and after.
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
  // the status and report of its first run on an image with these same bytes. Before either, the
  // session must have left no write pending (the verifier's opening would write it out): `fallo`
  // tells when one was. Only verdicts without a `fallo` are kept.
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

  // Compares the whole image with its base: clave_ gets the base's address, then each
  // block of kBloque bytes that differs, after its position; distintas_ the pages that
  // hold them. False when there is no base or the image's size is not the base's.
  bool comparar();
  // True while distintas_ holds (at least) every page in which the image differs from
  // its base: nothing has reached the image through the environment since it was found.
  bool distintas_al_dia() const;
  void sellar();
  // By page of a base, whether it holds only zeros (most do): the image's page is then
  // compared with zeros, which reads it alone.
  const std::vector<bool>& paginas_en_cero(const std::vector<unsigned char>& base);
  const std::vector<std::uint64_t>& entre_bases(const std::vector<unsigned char>& a,
                                                const std::vector<unsigned char>& b);

  static constexpr std::size_t kPagina = 4096;
  static constexpr std::size_t kBloque = 64;

  EntornoMemoria entorno_;
  const std::vector<unsigned char>* base_ = nullptr;
  std::map<std::pair<const void*, const void*>, std::vector<std::uint64_t>> entre_bases_;
  std::map<const void*, std::vector<bool>> en_cero_;
  Veredictos veredictos_;
  std::string clave_;
  std::string clave_antes_;
  std::vector<std::uint64_t> distintas_;
  // The environment's access counts when distintas_ was last found; -1 when it was not.
  long long lecturas_ = -1;
  long long escrituras_ = -1;
};

}  // namespace tovarn::prueba
