// The console's output buffer: what it prints reaches a file-like stream whole and in
// order, before every read that has to wait, and when the console goes away.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "consola/consola.h"
#include "imagen/errores.h"

namespace tovarn {
namespace {

// A stream end that is not a string stream (so the console keeps its buffer), keeping
// everything handed to it.
class Sumidero : public std::streambuf {
 public:
  std::string visto;

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) visto.push_back(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    visto.append(s, static_cast<std::size_t>(n));
    return n;
  }
};

// An input that arrives in pieces, as a user types lines: each piece is only given when
// the reader has used up the previous one, and what the output showed at that moment
// is noted.
class Tecleo : public std::streambuf {
 public:
  Tecleo(std::vector<std::string> piezas, const Sumidero& pantalla)
      : piezas_(std::move(piezas)), pantalla_(pantalla) {}
  std::vector<std::string> vista_al_esperar;

 protected:
  int_type underflow() override {
    if (siguiente_ == piezas_.size()) return traits_type::eof();
    vista_al_esperar.push_back(pantalla_.visto);
    std::string& p = piezas_[siguiente_++];
    setg(p.data(), p.data(), p.data() + p.size());
    return traits_type::to_int_type(p[0]);
  }
  std::streamsize showmanyc() override { return 0; }

 private:
  std::vector<std::string> piezas_;
  std::size_t siguiente_ = 0;
  const Sumidero& pantalla_;
};

struct CasoEspera {
  const char* nombre;
  std::vector<std::string> piezas;
  void (*dialogo)(Consola&);
  std::vector<std::string> vistas;  // what the screen shows each time the user is waited for
};

class Espera : public ::testing::TestWithParam<CasoEspera> {};

TEST_P(Espera, CadaLecturaQueEsperaAlUsuarioMuestraAntesTodoLoImpreso) {
  const CasoEspera& caso = GetParam();
  Sumidero pantalla;
  Tecleo tecleo(caso.piezas, pantalla);
  std::ostream out(&pantalla);
  std::istream in(&tecleo);
  {
    Consola c(in, out);
    caso.dialogo(c);
  }
  EXPECT_EQ(tecleo.vista_al_esperar, caso.vistas);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogos, Espera,
    ::testing::Values(
        // The line end left after the number is in hand; the word after it is not.
        CasoEspera{"NumeroYPalabra",
                   {"3\n", "hola\n"},
                   [](Consola& c) {
                     c.linea("Numero:");
                     c.leer_numero();
                     c.escribir("Nombre: ");
                     c.leer_palabra();
                   },
                   {"Numero:\n", "Numero:\nNombre: "}},
        CasoEspera{"OpcionFueraDeRango",
                   {"9\n", "2\n"},
                   [](Consola& c) {
                     c.linea("1. a");
                     c.leer_opcion(2);
                   },
                   {"1. a\n", "1. a\nSeleccione una opcion valida\n"}},
        CasoEspera{"ContenidoYPausa",
                   {"1\n", "texto\n", "\n", "x"},
                   [](Consola& c) {
                     c.leer_numero();
                     c.linea("Contenido:");
                     c.leer_resto_linea();
                     c.linea("Enter para continuar");
                     c.esperar_tecla();
                   },
                   {"", "Contenido:\n", "Contenido:\nEnter para continuar\n",
                    "Contenido:\nEnter para continuar\n"}},
        CasoEspera{"NumeroEnDosPiezas",
                   {"1", "2\n"},
                   [](Consola& c) {
                     c.linea("a");
                     if (c.leer_numero() != 12) c.linea("mal");
                     c.linea("b");
                   },
                   {"a\n", "a\n"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(SalidaDeConsola, LlegaEnteraYEnOrdenAlIrseLaConsola) {
  // Texts of every size, several larger than any buffer, mixed with short lines.
  std::string esperado;
  Sumidero pantalla;
  std::ostream out(&pantalla);
  std::istream in(nullptr);
  {
    Consola c(in, out);
    for (int i = 0; i < 3000; ++i) {
      std::string texto(static_cast<std::size_t>((i * 7919) % (i % 50 == 0 ? 200000 : 300)),
                        static_cast<char>('a' + i % 26));
      if (i % 2 == 0) {
        c.linea(texto);
        esperado += texto + "\n";
      } else {
        c.escribir(texto);
        esperado += texto;
      }
    }
  }
  EXPECT_EQ(pantalla.visto.size(), esperado.size());
  EXPECT_TRUE(pantalla.visto == esperado);
}

TEST(SalidaDeConsola, LlegaAlSalirPorUnaExcepcion) {
  Sumidero pantalla;
  std::ostream out(&pantalla);
  std::istringstream in("");
  try {
    Consola c(in, out);
    c.linea("Apagando");
    c.leer_numero();  // the input has ended
  } catch (const FinDeEntrada&) {
  }
  EXPECT_EQ(pantalla.visto, "Apagando\n");
}

TEST(SalidaDeConsola, VaciarYElFlujoDevuelvenLaSalidaEntregada) {
  Sumidero pantalla;
  std::ostream out(&pantalla);
  std::istream in(nullptr);
  Consola c(in, out);
  c.escribir("uno");
  c.vaciar();
  EXPECT_EQ(pantalla.visto, "uno");
  c.linea("dos");
  c.salida() << "tres";
  EXPECT_EQ(pantalla.visto, "unodos\ntres");
}

}  // namespace
}  // namespace tovarn
