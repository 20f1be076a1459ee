// The damaged-image fuzzing harness: a populated 4 MB disk with a few byte patches,
// browsed, searched and changed through the disk menu by a fixed script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/fuzz_sesion.h"

namespace tovarn::prueba {

struct Parche {
  std::uint64_t offset;  // absolute byte of the image
  std::string bytes;     // what is written there (cut at the image's end)
};

// Which part of the fixed script a case runs: the whole script (then the verifier), or
// one of its parts, so that most runs cost a fraction of the whole: the walks (listing,
// searches, path trace, block display), the browsing (entering folders, opening files,
// the boot record and system data displays), the changes (one of each kind, then the
// verifier), the reports, or the verifier alone on the damaged image.
enum class Parte { kTodo, kRecorridos, kNavegar, kCambios, kReportes, kVerificar };

// The disk patched, taken apart from the fuzzer's bytes. The first byte's lowest bit
// chooses the populated disk: clear, EXT3 active; set, the same disk after the
// partitions swapped roles (FAT active); the rest of it, shifted down, the part of the
// script: kRecorridos for 0, then each part after it in turn (never kTodo). Then up to kMaxParches
// patches follow, each 4 bytes of offset (little endian), 1 byte whose low 4 bits are the length -
// 1, and that many bytes. An offset with its top bit clear counts within the bytes the disk's
// records occupy (the boot record, each partition's first record and every byte the population
// wrote, with their neighbours), so that most patches hit live records; with the top bit set it
// counts within the whole image. An incomplete last patch is dropped.
inline constexpr std::size_t kMaxParches = 16;
struct CasoImagen {
  bool fat_activa = false;
  std::vector<Parche> parches;
  Parte parte = Parte::kTodo;
};
CasoImagen leer_caso(std::string_view datos);
// The same case as fuzzer bytes: patches given by absolute offsets (top bit set). A case
// of the whole script reads back as its walks.
std::string escribir_caso(const CasoImagen& caso);

// Runs the case's part of the fixed script on the patched disk, and the verifier where
// the part has it. Returns the first rule broken, empty when none: nothing but the end
// of input leaves the disk menu (damage ends an operation with the damage message), the
// image keeps its size, and the verifier does not change it.
std::string fuzz_imagen(std::string_view datos);
std::string probar_caso(const CasoImagen& caso);
// The same, with what the session printed.
SesionFuzz correr_caso(const CasoImagen& caso);

// The populated disk before any patch, and what the fixed script prints on it; the
// script must run on it without any damage reported.
const std::vector<unsigned char>& disco_poblado(bool fat_activa);
std::string salida_sin_parches(bool fat_activa);

}  // namespace tovarn::prueba
