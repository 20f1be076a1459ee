// Walking an EXT3 partition from its root to check its free map.
#include "support/ext3_coherencia.h"

#include <sstream>
#include <string>

#include "registros/ext3_layout.h"
#include "registros/ext3.h"
#include "support/ejecucion.h"

namespace tovarn::prueba {

namespace {

// Checks an EXT3 partition by rebuilding its usage from the folder tree and comparing that with
// what is stored. comprobar walks from the root and from the loose inodes, marking each inode and
// block it reaches, and only then compares the marks with the two maps, the superblock's counters
// and the state of each block. Problems gather as text in errores_, so one failure can report
// several. The object keeps a reference to the image and serves for a single check, since the
// marks are not reset.
class Verificador {
 public:
  Verificador(const std::vector<unsigned char>& img, long long inicio) : img_(img) {
    sb_ = registro_en<Superbloque>(img, inicio);
    l_ = Ext3Layout::para(inicio, sb_.numero(Superbloque::cantidad_inodos));
    // Inodes and blocks are numbered from 1, so slot 0 stays unused and the vectors need n + 1
    // places.
    inodos_.assign(static_cast<std::size_t>(l_.n) + 1, 0);
    bloques_.assign(static_cast<std::size_t>(l_.n) + 1, 0);
  }

  ::testing::AssertionResult comprobar(const std::vector<long long>& sueltos) {
    // registro_en checks its bounds, but comparar_mapa indexes the image directly, so the whole
    // partition must be known to fit first.
    if (l_.n < 1 || static_cast<std::size_t>(l_.inicio + l_.usados()) > img_.size()) {
      return ::testing::AssertionFailure() << "superbloque invalido";
    }
    visitar_carpetas(sueltos);
    // A walk with errors may have stopped early and left marks missing, which would make the map
    // comparison report false differences.
    if (!errores_.str().empty()) return ::testing::AssertionFailure() << errores_.str();
    comparar_mapa("inodo", l_.bitmap_inodos(), inodos_, Superbloque::inodos_libres,
                  Superbloque::siguiente_inodo_libre);
    comparar_mapa("bloque", l_.bitmap_bloques(), bloques_, Superbloque::bloques_libres,
                  Superbloque::siguiente_bloque_libre);
    comprobar_bloques();
    if (!errores_.str().empty()) return ::testing::AssertionFailure() << errores_.str();
    return ::testing::AssertionSuccess();
  }

 private:
  Inodo inodo(long long k) const { return registro_en<Inodo>(img_, l_.inodo(k)); }
  Bloque bloque(long long k) const { return registro_en<Bloque>(img_, l_.bloque(k)); }

  bool marcar(std::vector<char>& usados, long long k, const char* que) {
    if (k < 1 || k > l_.n) {
      errores_ << que << " fuera de rango: " << k << "\n";
      return false;
    }
    // Besides finding shared blocks, this ends the recursion of contenido when a chain of
    // continuations loops back on itself.
    if (usados[static_cast<std::size_t>(k)] != 0) {
      errores_ << que << " alcanzado dos veces: " << k << "\n";
      return false;
    }
    usados[static_cast<std::size_t>(k)] = 1;
    return true;
  }

  // Reads the content stored from inode k, marking its inodes and blocks.
  bool contenido(long long k, std::string* texto) {
    if (!marcar(inodos_, k, "inodo")) return false;
    Inodo ino = inodo(k);
    std::string tipo = ino.texto(Inodo::i_tipo);
    std::string propio;
    long long piezas = 0;
    for (std::size_t p = 0; p < Inodo::kBloques.size(); ++p) {
      long long b = ino.numero(Inodo::kBloques[p]);
      // The first block is required even for empty content, so a 0 there is reported as out of
      // range; from the second on, 0 ends the list.
      if (p > 0 && b == 0) break;
      if (!marcar(bloques_, b, "bloque")) return false;
      Bloque blk = bloque(b);
      std::string pieza = blk.texto(Bloque::data);
      propio += pieza;
      // Counts up to the last block with text: "abc" followed by an empty block gives 1, and a
      // single empty block gives 0.
      if (!pieza.empty()) piezas = static_cast<long long>(p) + 1;
    }
    std::string resto;
    long long siguiente = ino.numero(Inodo::i_Iblock);
    if (siguiente != 0) {
      if (ino.numero(Inodo::i_block4) == 0)
        errores_ << "continuacion sin bloque 4 en " << k << "\n";
      if (inodo(siguiente).texto(Inodo::i_tipo) != tipo) {
        errores_ << "continuacion " << siguiente << " de otro tipo que " << k << "\n";
      }
      if (!contenido(siguiente, &resto)) return false;
      // An inode with a continuation must record 5, whatever its own blocks hold.
      piezas = 5;
    }
    std::string todo = propio + resto;
    // Each inode stores the size from itself to the end of the chain: with 200 characters of its
    // own and a continuation of 40, the first must say 240 and the second 40.
    if (ino.numero(Inodo::i_tam_archivo) != static_cast<long long>(todo.size())) {
      errores_ << "inodo " << k << " i_tam_archivo " << ino.numero(Inodo::i_tam_archivo)
               << " con contenido de " << todo.size() << "\n";
    }
    if (ino.numero(Inodo::i_asig_bloques) != piezas) {
      errores_ << "inodo " << k << " i_asig_bloques " << ino.numero(Inodo::i_asig_bloques)
               << " con " << piezas << " piezas\n";
    }
    if (ino.numero(Inodo::id) != k) errores_ << "inodo " << k << " con id distinto\n";
    *texto = todo;
    return true;
  }

  void visitar_carpetas(std::vector<long long> pendientes) {
    // Inode 1 is the root. It is pushed last, so it is visited before the loose ones; a loose
    // inode that the tree also reaches is reported as reached twice.
    pendientes.push_back(1);
    while (!pendientes.empty()) {
      long long k = pendientes.back();
      pendientes.pop_back();
      std::string texto;
      if (!contenido(k, &texto)) return;
      if (inodo(k).texto(Inodo::i_tipo) != "dir") continue;
      std::istringstream lineas(texto);
      std::string linea;
      for (int i = 1; std::getline(lineas, linea); ++i) {
        std::size_t blanco = linea.find(' ');
        if (blanco == std::string::npos) {
          errores_ << "linea sin numero en la carpeta " << k << "\n";
          return;
        }
        if (i > 2) pendientes.push_back(std::stoll(linea.substr(blanco + 1)));
      }
    }
  }

  // Serves both maps, with the superblock fields to check passed in. Byte k - 1 of the map belongs
  // to number k. With n = 5 and the map 1 1 0 1 0, the free count must be 2 and the next free 3; a
  // full map requires 0 for both.
  void comparar_mapa(const char* que, long long desde, const std::vector<char>& usados,
                     const Campo& libres, const Campo& siguiente) {
    long long ceros = 0;
    long long menor = 0;
    for (long long k = 1; k <= l_.n; ++k) {
      unsigned char byte = img_[static_cast<std::size_t>(desde + k - 1)];
      bool marcado = byte == 1;
      if (byte > 1) errores_ << "mapa de " << que << " con byte " << int(byte) << "\n";
      if (marcado != (usados[static_cast<std::size_t>(k)] != 0)) {
        errores_ << que << " " << k << (marcado ? " marcado sin uso\n" : " en uso sin marcar\n");
      }
      if (!marcado) {
        ++ceros;
        if (menor == 0) menor = k;
      }
    }
    if (sb_.numero(libres) != ceros) {
      errores_ << libres.nombre << " " << sb_.numero(libres) << " con " << ceros << " libres\n";
    }
    if (sb_.numero(siguiente) != menor) {
      errores_ << siguiente.nombre << " " << sb_.numero(siguiente) << " en vez de " << menor
               << "\n";
    }
  }

  void comprobar_bloques() {
    for (long long b = 1; b <= l_.n; ++b) {
      Bloque blk = bloque(b);
      if (bloques_[static_cast<std::size_t>(b)] != 0) {
        if (blk.numero(Bloque::estado) != 1) errores_ << "bloque " << b << " en uso sin estado 1\n";
        continue;
      }
      // A free block must equal an empty record whose state is "0", so text left behind by a
      // deletion is an error.
      Bloque libre;
      libre.poner(Bloque::estado, "0");
      if (!(blk == libre)) errores_ << "bloque libre " << b << " no vaciado\n";
    }
  }

  const std::vector<unsigned char>& img_;
  Superbloque sb_;
  Ext3Layout l_;
  std::vector<char> inodos_;
  std::vector<char> bloques_;
  std::ostringstream errores_;
};

}  // namespace

::testing::AssertionResult ext3_coherente(const std::vector<unsigned char>& imagen,
                                          long long inicio, const std::vector<long long>& sueltos) {
  return Verificador(imagen, inicio).comprobar(sueltos);
}

}  // namespace tovarn::prueba
