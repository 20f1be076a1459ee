// Damaged EXT3 images: every number that leads to another record is checked, loops are
// found, and an operation that meets damage throws before it writes anything.
#include <gtest/gtest.h>

#include <cstring>

#include "ext3/almacen.h"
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
    ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 1, "a");
    ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 2, "x", "equis");
    ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, "f", std::string(300, 'f'));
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
  // Inode k read through the partition, its number checked.
  Inodo leer(long long k) {
    DiscoAbierto abierto = abrir();
    return ParticionExt3(abierto, Lado::kActiva).inodo(k);
  }
};

TEST_F(DanosExt3, UnBloqueFueraDeRangoEnUnInodoEsDano) {
  danar_inodo(4, Inodo::i_block2, "1457");
  espera_dano_sin_escribir([&] { ext3_contenido(ctx(), disco(), Lado::kActiva, 4); });
  espera_dano_sin_escribir(
      [&] { ext3_eliminar(ctx(), disco(), Lado::kActiva, 1, "file", "f", "dk://"); });
  espera_dano_sin_escribir([&] { ext3_editar(ctx(), disco(), Lado::kActiva, 4, "nuevo"); });
  espera_dano_sin_escribir([&] { ext3_trazar(ctx(), disco(), "dk://", 1, "f"); });
}

TEST_F(DanosExt3, UnaContinuacionEnBucleEsDano) {
  for (const char* vuelta : {"5", "4"}) {
    danar_inodo(5, Inodo::i_block2, "10");  // the continuation needs four blocks to go on
    danar_inodo(5, Inodo::i_block3, "11");
    danar_inodo(5, Inodo::i_block4, "12");
    danar_inodo(5, Inodo::i_Iblock, vuelta);
    espera_dano_sin_escribir([&] { ext3_contenido(ctx(), disco(), Lado::kActiva, 4); });
    espera_dano_sin_escribir(
        [&] { ext3_eliminar(ctx(), disco(), Lado::kActiva, 1, "file", "f", "dk://"); });
    espera_dano_sin_escribir([&] { ext3_editar(ctx(), disco(), Lado::kActiva, 4, "x"); });
    espera_dano_sin_escribir([&] { ext3_hay_espacio_editar(ctx(), disco(), Lado::kActiva, 4, 1); });
  }
}

TEST_F(DanosExt3, UnaCarpetaEnBucleConsigoMismaEsDano) {
  danar_bloque(2, ". 2\n.. 1\nx 3\nyo 2\n");
  danar_inodo(2, Inodo::i_tam_archivo, "19");
  espera_dano_sin_escribir(
      [&] { ext3_eliminar(ctx(), disco(), Lado::kActiva, 1, "dir", "a", "dk://"); });
  // The walks step over an entry naming the folder itself.
  ext3_listar(ctx(), disco(), "dk://", 1);
  EXPECT_EQ(d().salida(),
            "dk://.\ndk://..\ndk://a\ndk://a/.\ndk://a/..\ndk://a/x\ndk://a/yo\ndk://f\n");
}

TEST_F(DanosExt3, UnaCarpetaQueNombraASuAncestroEsDano) {
  danar_bloque(2, ". 2\n.. 1\nx 3\nraiz 1\n");
  espera_dano_sin_escribir([&] { ext3_listar(ctx(), disco(), "dk://", 1); });
  espera_dano_sin_escribir([&] { ext3_buscar_en_arbol(ctx(), disco(), "dk://", 1, "x", 0, 1); });
  espera_dano_sin_escribir(
      [&] { ext3_eliminar(ctx(), disco(), Lado::kActiva, 1, "dir", "a", "dk://"); });
  espera_dano_sin_escribir([&] { ext3_trazar(ctx(), disco(), "dk://", 1, "a/raiz/a/raiz"); });
}

TEST_F(DanosExt3, UnaLineaSinNumeroOUnNumeroFueraDeRangoEsDano) {
  for (const char* linea : {"x\n", "x 0\n", "x 1457\n", "x -3\n"}) {
    danar_bloque(2, std::string(". 2\n.. 1\n") + linea);
    espera_dano_sin_escribir(
        [&] { ext3_eliminar(ctx(), disco(), Lado::kActiva, 1, "dir", "a", "dk://"); });
    espera_dano_sin_escribir([&] { ext3_listar(ctx(), disco(), "dk://", 2); });
  }
}

TEST_F(DanosExt3, LosMapasQueContradicenLosRegistrosSonDano) {
  // Block 2 (folder a's) marked free while a holds it.
  d().bytes()[static_cast<std::size_t>(layout().bitmap_bloques() + 1)] = 0;
  espera_dano_sin_escribir(
      [&] { ext3_eliminar(ctx(), disco(), Lado::kActiva, 1, "dir", "a", "dk://"); });
  espera_dano_sin_escribir([&] { ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 2, "n", ""); });
  d().bytes()[static_cast<std::size_t>(layout().bitmap_bloques() + 1)] = 1;
  // The root naming as its second block one that is free, which the new file would take.
  Inodo raiz = inodo(1);
  danar_inodo(1, Inodo::i_block2, std::to_string(sb().numero(Superbloque::siguiente_bloque_libre)));
  espera_dano_sin_escribir([&] { ext3_crear_archivo(ctx(), disco(), Lado::kActiva, 1, "n", ""); });
  std::memcpy(d().bytes().data() + layout().inodo(1), raiz.bytes.data(), Inodo::kTamano);
  // The next free inode named as one in use.
  Superbloque s = sb();
  s.poner(Superbloque::siguiente_inodo_libre, "3");
  std::memcpy(d().bytes().data() + inicio(), s.bytes.data(), Superbloque::kTamano);
  espera_dano_sin_escribir(
      [&] { ext3_guardar_suelto(ctx(), disco(), Lado::kActiva, "x", "file"); });
  espera_dano_sin_escribir(
      [&] { ext3_hay_espacio_crear(ctx(), disco(), Lado::kActiva, 1, "n", false, 0); });
}

TEST_F(DanosExt3, UnSuperbloqueQueNoCuadraEsDano) {
  Superbloque s = sb();
  s.poner(Superbloque::inicio_bloques, "12");
  std::memcpy(d().bytes().data() + inicio(), s.bytes.data(), Superbloque::kTamano);
  espera_dano_sin_escribir([&] { leer(1); });
  espera_dano_sin_escribir([&] { ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 1, "b"); });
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
  espera_dano_sin_escribir([&] { ext3_bloque(ctx(), disco(), 0); });
  // A number above the blocks reads block 1, as the display relies on.
  EXPECT_EQ(ext3_bloque(ctx(), disco(), 1457).bytes, bloque(1).bytes);
  EXPECT_EQ(ext3_bloque(ctx(), disco(), 99999).bytes, bloque(1).bytes);
}

TEST_F(DanosExt3, UnaLecturaFallidaEsDano) {
  // Every read of the image the creation makes, made to fail in turn.
  std::vector<unsigned char> sano = d().bytes();
  long long antes = d().entorno().lecturas;
  ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 1, "b");
  const long long lecturas = d().entorno().lecturas - antes;
  ASSERT_GT(lecturas, 0);
  for (long long k = 1; k <= lecturas; ++k) {
    SCOPED_TRACE(k);
    std::copy(sano.begin(), sano.end(), d().bytes().begin());
    d().entorno().fallar_lectura = k;
    espera_dano_sin_escribir([&] { ext3_crear_carpeta(ctx(), disco(), Lado::kActiva, 1, "b"); });
    d().entorno().fallar_lectura = 0;
  }
}

}  // namespace
}  // namespace tovarn::prueba
