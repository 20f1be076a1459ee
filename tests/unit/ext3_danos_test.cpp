// Damaged EXT3 images: every number that leads to another record is checked, loops are
// found, and an operation that meets damage throws before it writes anything.
#include <gtest/gtest.h>

#include <cstring>

#include "ext3/almacen.h"
#include "ext3/carpetas.h"
#include "ext3/contenido.h"
#include "ext3/entradas.h"
#include "ext3/escritura.h"
#include "ext3/recorridos.h"
#include "ext3_prueba.h"

namespace tovarn::prueba {
namespace {

class DanosExt3 : public Ext3Prueba {
 protected:
  // The root holds folder a (2) with file x (3), and file f (4) of 300 characters
  // continued in inode 5.
  DanosExt3() {
    EXT3_crear_carpeta(ctx(), "a", 1, 1, disco());
    EXT3_crear_archivo(ctx(), "x", "equis", 2, 1, disco());
    EXT3_crear_archivo(ctx(), "f", std::string(300, 'f'), 1, 1, disco());
    d().salida();
    coherencia_ = false;  // the tests damage the image on purpose
  }
  void danar_inodo(long long k, const Campo& campo, const std::string& valor) {
    Inodo i = inodo(k);
    i.poner(campo, valor);
    std::memcpy(d().bytes().data() + layout().inodo(k), i.bytes.data(), Inodo::kTamano);
  }
  void danar_bloque(long long k, const std::string& data) {
    Bloque b = bloque(k);
    b.poner(Bloque::data, data);
    std::memcpy(d().bytes().data() + layout().bloque(k), b.bytes.data(), Bloque::kTamano);
  }
  // Runs the operation and expects DiscoDanado with the image left as it was.
  template <class F>
  void espera_dano_sin_escribir(F operacion) {
    std::vector<unsigned char> antes = d().bytes();
    EXPECT_THROW(operacion(), DiscoDanado);
    EXPECT_TRUE(d().bytes() == antes);
    d().salida();
  }
  Inodo leer(long long k) { return EXT3obtener_inodo(ctx(), k, 1, disco()); }
};

TEST_F(DanosExt3, UnBloqueFueraDeRangoEnUnInodoEsDano) {
  danar_inodo(4, Inodo::i_block2, "1457");
  espera_dano_sin_escribir([&] { EXT3loaddata(ctx(), "", 1, disco(), leer(4)); });
  espera_dano_sin_escribir([&] { EXT3_eliminar_archivo(ctx(), "f", 1, 1, "dk://", disco()); });
  espera_dano_sin_escribir([&] { EXT3editar(ctx(), "nuevo", 4, 1, disco()); });
  espera_dano_sin_escribir([&] { EXT3ruta_inodos_bloques(ctx(), "dk://", 1, "f", disco()); });
}

TEST_F(DanosExt3, UnaContinuacionEnBucleEsDano) {
  for (const char* vuelta : {"5", "4"}) {
    danar_inodo(5, Inodo::i_block2, "10");  // the continuation needs four blocks to go on
    danar_inodo(5, Inodo::i_block3, "11");
    danar_inodo(5, Inodo::i_block4, "12");
    danar_inodo(5, Inodo::i_Iblock, vuelta);
    espera_dano_sin_escribir([&] { EXT3loaddata(ctx(), "", 1, disco(), leer(4)); });
    espera_dano_sin_escribir([&] { EXT3_eliminar_archivo(ctx(), "f", 1, 1, "dk://", disco()); });
    espera_dano_sin_escribir([&] { EXT3editar(ctx(), "x", 4, 1, disco()); });
    espera_dano_sin_escribir([&] { EXT3hay_espacio_editar(ctx(), 4, 1, 1, disco()); });
  }
}

TEST_F(DanosExt3, UnaCarpetaEnBucleConsigoMismaEsDano) {
  danar_bloque(2, ". 2\n.. 1\nx 3\nyo 2\n");
  danar_inodo(2, Inodo::i_tam_archivo, "19");
  espera_dano_sin_escribir([&] { EXT3_eliminar_carpeta(ctx(), "a", 1, 1, "dk://", disco()); });
  // The walks step over an entry naming the folder itself.
  EXT3listar_recursivo(ctx(), "dk://", 1, disco());
  EXPECT_EQ(d().salida(),
            "dk://.\ndk://..\ndk://a\ndk://a/.\ndk://a/..\ndk://a/x\ndk://a/yo\ndk://f\n");
}

TEST_F(DanosExt3, UnaCarpetaQueNombraASuAncestroEsDano) {
  danar_bloque(2, ". 2\n.. 1\nx 3\nraiz 1\n");
  espera_dano_sin_escribir([&] { EXT3listar_recursivo(ctx(), "dk://", 1, disco()); });
  espera_dano_sin_escribir(
      [&] { EXT3buscar_carpeta_folder(ctx(), "dk://", 1, "x", 0, 1, disco()); });
  espera_dano_sin_escribir([&] { EXT3_eliminar_carpeta(ctx(), "a", 1, 1, "dk://", disco()); });
  espera_dano_sin_escribir(
      [&] { EXT3ruta_inodos_bloques(ctx(), "dk://", 1, "a/raiz/a/raiz", disco()); });
}

TEST_F(DanosExt3, UnaLineaSinNumeroOUnNumeroFueraDeRangoEsDano) {
  for (const char* linea : {"x\n", "x 0\n", "x 1457\n", "x -3\n"}) {
    danar_bloque(2, std::string(". 2\n.. 1\n") + linea);
    espera_dano_sin_escribir([&] { EXT3_eliminar_carpeta(ctx(), "a", 1, 1, "dk://", disco()); });
    espera_dano_sin_escribir([&] { EXT3listar_recursivo(ctx(), "dk://", 2, disco()); });
    espera_dano_sin_escribir([&] { EXT3get_inodo_from_seleccion(ctx(), 3, 1, leer(2), disco()); });
  }
}

TEST_F(DanosExt3, LosMapasQueContradicenLosRegistrosSonDano) {
  // Block 2 (folder a's) marked free while a holds it.
  d().bytes()[static_cast<std::size_t>(layout().bitmap_bloques() + 1)] = 0;
  espera_dano_sin_escribir([&] { EXT3_eliminar_carpeta(ctx(), "a", 1, 1, "dk://", disco()); });
  espera_dano_sin_escribir([&] { EXT3_crear_archivo(ctx(), "n", "", 2, 1, disco()); });
  d().bytes()[static_cast<std::size_t>(layout().bitmap_bloques() + 1)] = 1;
  // The root naming as its second block one that is free, which the new file would take.
  Inodo raiz = inodo(1);
  danar_inodo(1, Inodo::i_block2, std::to_string(sb().numero(Superbloque::siguiente_bloque_libre)));
  espera_dano_sin_escribir([&] { EXT3_crear_archivo(ctx(), "n", "", 1, 1, disco()); });
  std::memcpy(d().bytes().data() + layout().inodo(1), raiz.bytes.data(), Inodo::kTamano);
  // The next free inode named as one in use.
  Superbloque s = sb();
  s.poner(Superbloque::siguiente_inodo_libre, "3");
  std::memcpy(d().bytes().data() + inicio(), s.bytes.data(), Superbloque::kTamano);
  espera_dano_sin_escribir([&] { EXT3guardar(ctx(), "x", "file", 1, disco()); });
  espera_dano_sin_escribir([&] { EXT3hay_espacio_crear(ctx(), 1, "n", false, 0, 1, disco()); });
}

TEST_F(DanosExt3, UnSuperbloqueQueNoCuadraEsDano) {
  Superbloque s = sb();
  s.poner(Superbloque::inicio_bloques, "12");
  std::memcpy(d().bytes().data() + inicio(), s.bytes.data(), Superbloque::kTamano);
  espera_dano_sin_escribir([&] { leer(1); });
  espera_dano_sin_escribir([&] { EXT3_crear_carpeta(ctx(), "b", 1, 1, disco()); });
}

TEST_F(DanosExt3, UnInicioDelSuperbloqueValeSiSeLeeComoElNumeroQueDebeSer) {
  const std::string r = std::to_string(layout().rel_bloques());
  struct {
    std::string campo;
    bool vale;
  } casos[] = {
      {r, true},
      {"0" + r, true},
      {" " + r, true},
      {r + "x", true},
      {std::to_string(layout().rel_bloques() + 1), false},
      {r.substr(0, r.size() - 1), false},
      {r + "0", false},
      {"", false},
  };
  const std::vector<unsigned char> sano = d().bytes();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campo);
    Superbloque s = sb();
    s.poner(Superbloque::inicio_bloques, c.campo);
    std::memcpy(d().bytes().data() + inicio(), s.bytes.data(), Superbloque::kTamano);
    if (c.vale) {
      EXPECT_EQ(leer(1).bytes, registro_en<Inodo>(sano, layout().inodo(1)).bytes);
    } else {
      espera_dano_sin_escribir([&] { leer(1); });
    }
    std::copy(sano.begin(), sano.end(), d().bytes().begin());
  }
}

TEST_F(DanosExt3, ElAlmacenCompruebaCadaNumero) {
  espera_dano_sin_escribir([&] { leer(0); });
  espera_dano_sin_escribir([&] { leer(1457); });
  espera_dano_sin_escribir([&] { EXT3obtener_bloque(ctx(), 0, 1, disco()); });
  espera_dano_sin_escribir([&] { EXT3guardar_bloque(ctx(), 1457, 1, disco(), Bloque{}); });
  espera_dano_sin_escribir([&] { EXT3guardar_inodo(ctx(), 0, 1, disco(), Inodo{}); });
  // A number above the blocks reads block 1, as the display relies on.
  EXPECT_EQ(EXT3obtener_bloque(ctx(), 1457, 1, disco()).bytes, bloque(1).bytes);
  EXPECT_EQ(EXT3obtener_bloque(ctx(), 99999, 1, disco()).bytes, bloque(1).bytes);
}

TEST_F(DanosExt3, UnaLecturaFallidaEsDano) {
  d().entorno().fallar_lectura = 3;
  espera_dano_sin_escribir([&] { EXT3_crear_carpeta(ctx(), "b", 1, 1, disco()); });
}

}  // namespace
}  // namespace tovarn::prueba
