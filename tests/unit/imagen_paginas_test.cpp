// The pages of a held image: reads see pending writes, flushes merge and keep order,
// a failed write stops every later one, and nothing written is ever lost.
#include "imagen/imagen_paginas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "consola/consola.h"
#include "menus/contexto.h"
#include "imagen/imagen_memoria.h"

namespace tovarn {
namespace {

constexpr std::size_t kPagina = PaginasRetenidas::kPagina;
using Bytes = std::vector<unsigned char>;

// What the file was asked to do: 'l' read, 'e' write (a call of several pieces is one),
// 'v' a view.
struct Llamada {
  char que;
  std::uint64_t offset;
  std::size_t n;
};

// An image in memory that notes every call made to it; the k-th write call can fail,
// storing nothing.
struct Archivo {
  Bytes bytes;
  std::vector<Llamada> llamadas;
  int fallar_escritura = 0;
  bool en_memoria = false;  // says it is memory (a writable mapping)

  std::size_t cuantas(char que) const {
    return static_cast<std::size_t>(std::count_if(
        llamadas.begin(), llamadas.end(), [que](const Llamada& l) { return l.que == que; }));
  }
};

class ArchivoAnotado : public ArchivoImagen {
 public:
  explicit ArchivoAnotado(Archivo& a) : a_(a) {}
  std::uint64_t tamano() const override { return a_.bytes.size(); }
  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
    return leer_trozos(offset, std::vector<Trozo>{{destino, n}});
  }
  bool escribir(std::uint64_t offset, const unsigned char* origen, std::size_t n) override {
    return escribir_trozos(offset, std::vector<Trozo>{{const_cast<unsigned char*>(origen), n}});
  }
  bool leer_trozos(std::uint64_t offset, std::span<const Trozo> trozos) override {
    a_.llamadas.push_back({'l', offset, total(trozos)});
    if (offset + total(trozos) > a_.bytes.size()) return false;
    for (const Trozo& t : trozos) {
      std::memcpy(t.datos, a_.bytes.data() + offset, t.n);
      offset += t.n;
    }
    return true;
  }
  bool ver(std::uint64_t offset, std::size_t n, const unsigned char*& vista) override {
    a_.llamadas.push_back({'v', offset, n});
    vista = a_.bytes.data() + offset;
    return true;
  }
  bool en_memoria() override { return a_.en_memoria; }
  bool escribir_trozos(std::uint64_t offset, std::span<const Trozo> trozos) override {
    a_.llamadas.push_back({'e', offset, total(trozos)});
    if (a_.fallar_escritura > 0 && --a_.fallar_escritura == 0) return false;
    for (const Trozo& t : trozos) {
      std::memcpy(a_.bytes.data() + offset, t.datos, t.n);
      offset += t.n;
    }
    return true;
  }

 private:
  static std::size_t total(std::span<const Trozo> trozos) {
    std::size_t n = 0;
    for (const Trozo& t : trozos) n += t.n;
    return n;
  }
  Archivo& a_;
};

// The pages over an image of `paginas` pages and a short one, with what the image
// should hold once everything is written.
class Paginas : public ::testing::Test {
 protected:
  void preparar(std::size_t paginas, bool en_memoria = false) {
    p.reset();
    archivo = Archivo{};
    archivo.en_memoria = en_memoria;
    archivo.bytes.resize(paginas * kPagina + 100);
    for (std::size_t i = 0; i < archivo.bytes.size(); ++i) {
      archivo.bytes[i] = static_cast<unsigned char>(i * 13 + i / kPagina);
    }
    modelo = archivo.bytes;
    p = std::make_unique<PaginasRetenidas>(std::make_unique<ArchivoAnotado>(archivo));
  }
  void SetUp() override { preparar(40); }

  void escribir(std::uint64_t offset, std::size_t n, unsigned char valor) {
    Bytes v(n, valor);
    ASSERT_TRUE(p->escribir(offset, v.data(), n));
    std::copy(v.begin(), v.end(), modelo.begin() + static_cast<long long>(offset));
  }
  Bytes leer(std::uint64_t offset, std::size_t n) {
    Bytes v(n);
    EXPECT_TRUE(p->leer(offset, v.data(), n));
    return v;
  }
  Bytes en_modelo(std::uint64_t offset, std::size_t n) const {
    auto desde = modelo.begin() + static_cast<long long>(offset);
    return Bytes(desde, desde + static_cast<long long>(n));
  }

  Archivo archivo;
  Bytes modelo;
  std::unique_ptr<PaginasRetenidas> p;
};

struct Escritura {
  std::uint64_t offset;
  std::size_t n;
};

struct CasoVaciado {
  const char* que;
  std::size_t leidas_antes;  // pages read (and kept) before writing
  std::vector<Escritura> escrituras;
  std::size_t llamadas;  // write calls the whole case takes
};

TEST_F(Paginas, CadaVaciadoEscribeLoPendienteEnOrdenYEnPocasLlamadas) {
  const CasoVaciado casos[] = {
      {"solapadas en una pagina", 0, {{100, 50}, {120, 50}, {90, 10}}, 1},
      {"seguidas a traves de paginas", 0, {{4000, 96}, {4096, 100}, {4196, 9000}}, 1},
      {"lejanas, en orden inverso", 0, {{30 * kPagina + 5, 10}, {9 * kPagina, 8}, {7, 1}}, 3},
      {"a pocos bytes en paginas vecinas conocidas",
       16,
       {{kPagina - 100, 50}, {kPagina + 100, 10}},
       1},
      {"a muchos bytes en paginas vecinas conocidas", 16, {{10, 10}, {kPagina + 10, 10}}, 2},
      {"con paginas conocidas entre ellas", 16, {{10, 10}, {3 * kPagina + 10, 10}}, 2},
      {"cercanas entre paginas no leidas", 0, {{10, 10}, {3 * kPagina + 10, 10}}, 2},
      {"en paginas vecinas no leidas", 0, {{10, 10}, {kPagina + 10, 10}}, 2},
      {"separadas en una pagina no leida", 0, {{2 * kPagina + 10, 5}, {2 * kPagina + 100, 5}}, 2},
      {"en la ultima pagina, corta", 0, {{40 * kPagina + 50, 50}}, 1},
  };
  for (const CasoVaciado& c : casos) {
    SCOPED_TRACE(c.que);
    preparar(40);
    if (c.leidas_antes > 0) leer(0, c.leidas_antes * kPagina);
    unsigned char valor = 0xA0;
    for (const Escritura& e : c.escrituras) escribir(e.offset, e.n, valor++);
    p->vaciar();
    EXPECT_FALSE(p->pendiente());
    EXPECT_EQ(archivo.bytes, modelo);
    EXPECT_EQ(archivo.cuantas('e'), c.llamadas);
    std::vector<std::uint64_t> ultimas;
    for (const Llamada& l : archivo.llamadas) {
      if (l.que == 'e') ultimas.push_back(l.offset);
    }
    if (c.llamadas == c.escrituras.size() && c.llamadas > 1) {
      EXPECT_TRUE(std::is_sorted(ultimas.begin(), ultimas.end()));  // one flush, in offset order
    }
    EXPECT_EQ(leer(0, modelo.size()), modelo);
  }
}

TEST_F(Paginas, UnaLecturaVeLoPendienteYLaQueVaAlArchivoVaciaAntes) {
  leer(0, 10);
  const std::size_t lecturas = archivo.cuantas('l');
  escribir(100, 8, 0x55);
  escribir(104, 8, 0x66);  // over half of the first
  EXPECT_EQ(leer(96, 20), en_modelo(96, 20));
  EXPECT_EQ(archivo.cuantas('l'), lecturas);  // served from the kept pages
  EXPECT_EQ(archivo.cuantas('e'), 0u);
  EXPECT_NE(archivo.bytes, modelo);

  EXPECT_EQ(leer(35 * kPagina, 10), en_modelo(35 * kPagina, 10));  // a miss
  ASSERT_GE(archivo.llamadas.size(), 2u);
  const Llamada& escritura = archivo.llamadas[archivo.llamadas.size() - 2];
  EXPECT_EQ(escritura.que, 'e');  // what was pending landed before the file was read
  EXPECT_EQ(archivo.llamadas.back().que, 'l');
  EXPECT_EQ(archivo.bytes, modelo);
}

// A view of the file's bytes in place shows what was pending: that is written first.
TEST_F(Paginas, UnaVistaMuestraLoPendiente) {
  leer(0, 2 * kPagina);
  escribir(kPagina - 2, 4, 0x77);
  const unsigned char* vista = nullptr;
  ASSERT_TRUE(p->ver(kPagina - 10, 20, vista));
  ASSERT_NE(vista, nullptr);
  EXPECT_EQ(Bytes(vista, vista + 20), en_modelo(kPagina - 10, 20));
  ASSERT_EQ(archivo.llamadas.size(), 3u);
  EXPECT_EQ(archivo.llamadas[1].que, 'e');
  EXPECT_EQ(archivo.llamadas[2].que, 'v');
  EXPECT_FALSE(p->pendiente());
}

// An image that is memory keeps no pages: every read and write reaches it at once and in
// its turn, and after a failed write nothing more does.
TEST_F(Paginas, UnaImagenQueEsMemoriaNoGuardaPaginas) {
  preparar(40, true);
  escribir(100, 8, 0x55);
  EXPECT_EQ(archivo.bytes, modelo);
  EXPECT_FALSE(p->pendiente());
  EXPECT_EQ(leer(96, 20), en_modelo(96, 20));
  EXPECT_EQ(leer(96, 20), en_modelo(96, 20));
  EXPECT_EQ(archivo.cuantas('l'), 2u);

  archivo.fallar_escritura = 1;
  Bytes uno{9};
  EXPECT_FALSE(p->escribir(0, uno.data(), 1));
  EXPECT_FALSE(p->escribir(kPagina, uno.data(), 1));
  EXPECT_FALSE(p->poner_a_cero(0, 10));
  EXPECT_EQ(archivo.cuantas('e'), 2u);
  EXPECT_EQ(archivo.bytes, modelo);
}

// Transfers too large for the pages, and zeroing, go to the file after what is pending.
TEST_F(Paginas, LasTransferenciasGrandesYLosCerosSiguenALoPendiente) {
  preparar(200);
  escribir(5000, 30, 0x11);
  EXPECT_EQ(leer(0, modelo.size()), modelo);
  escribir(5010, 30, 0x22);
  escribir(kPagina, PaginasRetenidas::kGrande + 1, 0x33);
  EXPECT_EQ(archivo.bytes, modelo);
  escribir(90 * kPagina, 20, 0x44);
  ASSERT_TRUE(p->poner_a_cero(90 * kPagina + 10, 3 * kPagina));
  std::fill_n(modelo.begin() + 90 * kPagina + 10, 3 * kPagina, 0);
  EXPECT_EQ(archivo.bytes, modelo);
  EXPECT_EQ(leer(89 * kPagina, 5 * kPagina), en_modelo(89 * kPagina, 5 * kPagina));
}

// More dirty pages than can be kept: the evicted ones are written, never dropped.
TEST_F(Paginas, LasPaginasSuciasQueNoCabenSeEscribenYNoSePierden) {
  const std::size_t paginas = 3 * PaginasRetenidas::kRanuras;
  preparar(paginas);
  for (std::size_t i = 0; i < paginas; ++i) {
    std::size_t pagina = (i * 7919) % paginas;  // scattered over every set
    escribir(pagina * kPagina + (i % 50) * 40, 40 + i % 3, static_cast<unsigned char>(i));
  }
  for (std::size_t i = 0; i < paginas; i += 97) {
    EXPECT_EQ(leer(i * kPagina, 3 * kPagina), en_modelo(i * kPagina, 3 * kPagina)) << i;
  }
  p->vaciar();
  EXPECT_EQ(archivo.bytes, modelo);
}

TEST_F(Paginas, UnFalloAlVaciarEsDanoYNadaMasLlegaAlArchivo) {
  escribir(10, 10, 0x01);
  escribir(20 * kPagina, 10, 0x02);
  escribir(35 * kPagina, 10, 0x03);
  archivo.fallar_escritura = 2;
  EXPECT_THROW(p->vaciar(), DiscoDanado);
  EXPECT_EQ(archivo.cuantas('e'), 2u);  // the third was dropped
  EXPECT_EQ(en_modelo(10, 10), Bytes(archivo.bytes.begin() + 10, archivo.bytes.begin() + 20));
  EXPECT_FALSE(p->pendiente());

  Bytes uno{9};
  EXPECT_FALSE(p->escribir(0, uno.data(), 1));
  EXPECT_FALSE(p->poner_a_cero(0, 10));
  EXPECT_NO_THROW(p->vaciar());
  EXPECT_EQ(archivo.cuantas('e'), 2u);
  Bytes leido(10);
  ASSERT_TRUE(p->leer(35 * kPagina, leido.data(), 10));  // what the file holds
  EXPECT_EQ(leido,
            Bytes(archivo.bytes.begin() + 35 * kPagina, archivo.bytes.begin() + 35 * kPagina + 10));
}

TEST_F(Paginas, UnaLecturaQueVaciaYFallaAlEscribirEsDano) {
  escribir(10, 10, 0x01);
  archivo.fallar_escritura = 1;
  Bytes v(10);
  EXPECT_THROW(p->leer(30 * kPagina, v.data(), v.size()), DiscoDanado);
  EXPECT_EQ(archivo.cuantas('l'), 0u);  // the file was not read after the failure
}

// Holds and the console, on an in-memory image.
class Retenida : public ::testing::Test {
 protected:
  void SetUp() override {
    entorno.crear("img", 8 * kPagina);
    b = &entorno.bytes("img");
  }
  void escribir(long long offset, unsigned char valor) {
    Bytes v(4, valor);
    Imagen(entorno.abrir("img")).escribir(offset, v);
  }
  bool escrito(long long offset, unsigned char valor) const {
    return std::all_of(b->begin() + offset, b->begin() + offset + 4,
                       [valor](unsigned char x) { return x == valor; });
  }
  EntornoMemoria entorno;
  Bytes* b = nullptr;
};

TEST_F(Retenida, LoPendienteSeEscribeAlSoltarLaUltimaRetencion) {
  {
    Retencion fuera = entorno.retener("img");
    {
      Retencion dentro = entorno.retener("img");
      escribir(100, 7);
    }
    EXPECT_FALSE(escrito(100, 7));  // the outer hold still keeps it
    Apertura estado{};
    auto lectura = entorno.abrir_lectura("img", estado);  // a reader sees it written
    EXPECT_TRUE(escrito(100, 7));
    escribir(200, 8);
  }
  EXPECT_TRUE(escrito(200, 8));
}

// Each hold starts with no page of the one before, even on the same image.
TEST_F(Retenida, CadaRetencionEmpiezaSinLasPaginasDeLaAnterior) {
  for (unsigned char valor : {1, 2, 3}) {
    std::fill(b->begin(), b->end(), valor);  // changed between the holds
    Retencion r = entorno.retener("img");
    Bytes leido(4);
    Imagen(entorno.abrir("img")).leer(kPagina + 10, leido);
    EXPECT_EQ(leido, Bytes(4, valor));
    escribir(20, static_cast<unsigned char>(valor + 10));
  }
  EXPECT_TRUE(escrito(20, 13));
}

TEST_F(Retenida, UnFalloAlSoltarEsDanoSalvoSiYaViajaUnaExcepcion) {
  auto soltar_con_fallo = [&](bool viaja) {
    Retencion r = entorno.retener("img");
    escribir(100, 7);
    entorno.fallar_escritura = 1;
    if (viaja) throw std::runtime_error("otra");
  };
  EXPECT_THROW(soltar_con_fallo(false), DiscoDanado);
  EXPECT_THROW(soltar_con_fallo(true), std::runtime_error);
  EXPECT_EQ(entorno.fallar_escritura, 0);  // the flush was tried all the same
}

// Every console call writes what is pending first; a failure there is damage, and the
// damage message that follows prints.
TEST_F(Retenida, LaConsolaEscribeLoPendienteAntesDeMostrarOPedirNada) {
  struct Caso {
    const char* que;
    void (*usar)(Consola&);
  };
  const Caso casos[] = {
      {"linea", [](Consola& c) { c.linea("hecho"); }},
      {"escribir", [](Consola& c) { c.escribir("hecho"); }},
      {"salida", [](Consola& c) { c.salida() << "hecho"; }},
      {"leer_numero", [](Consola& c) { c.leer_numero(); }},
      {"leer_opcion", [](Consola& c) { c.leer_opcion(9); }},
      {"leer_palabra", [](Consola& c) { c.leer_palabra(); }},
      {"leer_secreto", [](Consola& c) { c.leer_secreto(); }},
      {"leer_resto_linea", [](Consola& c) { c.leer_resto_linea(); }},
      {"esperar_tecla", [](Consola& c) { c.esperar_tecla(); }},
  };
  unsigned char valor = 1;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    std::istringstream in("1\n1\n");
    std::ostringstream out;
    Consola consola(in, out);
    Contexto ctx(consola, entorno);
    Retencion r = entorno.retener("img");
    escribir(100, ++valor);
    c.usar(consola);
    EXPECT_TRUE(escrito(100, valor));

    escribir(300, ++valor);
    entorno.fallar_escritura = 1;
    out.str("");
    EXPECT_THROW(c.usar(consola), DiscoDanado);
    EXPECT_EQ(out.str(), "");
    consola.linea("dano");  // no second failure: nothing more is written
    EXPECT_EQ(out.str(), "dano\n");
  }
}

}  // namespace
}  // namespace tovarn
