// What the end-to-end tests of the command-line actions share: a working directory of
// their own with a store of disk images, and a disk the program itself made.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ejecucion.h"
#include "support/temporal.h"

namespace tovarn::prueba {

// A working directory of its own with a store of disk images ("sistema/"), removed
// afterwards; runs of the program start in it.
class AlmacenPropio : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = prueba::directorio_temporal("tovarn-e2e-");
    std::filesystem::create_directory(dir_ / "sistema");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void guardar(const std::string& nombre, const std::vector<unsigned char>& bytes) {
    std::ofstream(dir_ / "sistema" / nombre, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<unsigned char> leer(const std::string& nombre) {
    std::ifstream f(dir_ / "sistema" / nombre, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
  }

  Ejecucion correr(std::vector<std::string> argumentos) {
    OpcionesEjecucion o;
    o.argumentos = std::move(argumentos);
    o.directorio = dir_;
    return ejecutar("", o);
  }

  std::filesystem::path dir_;
};

// Disk dk of 4 MB, partitioned EXT3 - FAT without protection; mount, create folder a
// (option 3 of the fresh root), then file f with "hola mundo" in the root (option 8
// once a is listed), leave the root (15) and the program. The run's directory holds it.
inline Ejecucion disco_dk_del_programa() {
  return ejecutar("1\ndk\n4\n2\n1\n2\n1\n2\n1\n3\na\n8\nf\nhola mundo\n15\n9\n2\n3\n");
}

// The options of `tovarn --verificar dk` in the directory of run `hecho`.
inline OpcionesEjecucion verificar_dk_en(const Ejecucion& hecho) {
  OpcionesEjecucion o;
  o.argumentos = {"--verificar", "dk"};
  o.directorio = hecho.directorio;
  return o;
}

// Writes `bytes` over disk dk of run `hecho`, at byte `donde`.
inline void sobrescribir_dk(const Ejecucion& hecho, long long donde, std::string_view bytes) {
  std::fstream f(hecho.directorio / "sistema" / "dk",
                 std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(donde);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(f.good()) << "dk could not be written at " << donde;
}

}  // namespace tovarn::prueba
