// The disk verifier on in-memory images: sound disks pass, each fault is reported.
#include "verify/verificador.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "disk/mbr.h"
#include "shell/disco.h"
#include "support/disco_prueba.h"

namespace tovarn::prueba {
namespace {

struct Resultado {
  int estado;
  std::string salida;
};

Resultado verificar(DiscoPrueba& d, const std::string& nombre = "d1") {
  d.salida();
  int estado = verificar_disco(nombre, d.ctx().consola, d.entorno());
  return {estado, d.salida()};
}

template <class R>
R leer(DiscoPrueba& d, long long offset) {
  Imagen img(d.entorno().abrir(d.ctx().g.directorio));
  return img.leer_registro<R>(offset);
}

template <class R>
void escribir(DiscoPrueba& d, long long offset, const R& r) {
  Imagen img(d.entorno().abrir(d.ctx().g.directorio));
  img.escribir_registro(offset, r);
}

// A fault: what it changes in the image and a text the report must hold.
struct Falla {
  const char* nombre;
  std::function<void(DiscoPrueba&)> romper;
  const char* reportado;
};

void EsperaQueCadaFallaSeReporte(const std::vector<Falla>& fallas,
                                 const std::function<DiscoPrueba()>& hacer) {
  for (const Falla& f : fallas) {
    DiscoPrueba d = hacer();
    f.romper(d);
    Resultado r = verificar(d);
    EXPECT_EQ(r.estado, kVerificacionConProblemas) << f.nombre << "\n" << r.salida;
    EXPECT_NE(r.salida.find(f.reportado), std::string::npos) << f.nombre << "\n" << r.salida;
    EXPECT_NE(r.salida.find("problema"), std::string::npos) << f.nombre;
  }
}

TEST(VerificadorCabecera, UnDiscoEnBlancoEstaSanoYNoSeEscribe) {
  DiscoPrueba d(Orden::kNinguna);
  std::vector<unsigned char> antes = d.bytes();
  long long escrituras = d.entorno().escrituras;
  Resultado r = verificar(d);
  EXPECT_EQ(r.estado, kVerificacionSana);
  EXPECT_EQ(r.salida, "El disco d1 esta sano\n");
  EXPECT_EQ(d.entorno().escrituras, escrituras);
  EXPECT_EQ(d.bytes(), antes);
}

TEST(VerificadorCabecera, UnDiscoEnBlancoConLasParticionesIntercambiadasEstaSano) {
  DiscoPrueba d(Orden::kNinguna);
  Mbr mbr;
  mbr.poner(Mbr::sistema_archivos, "EXT3");
  escribir(d, kOffsetMbr, mbr);
  EXPECT_EQ(verificar(d).estado, kVerificacionSana);
}

TEST(VerificadorCabecera, CadaFallaDeLaCabeceraODelArranqueSeReporta) {
  auto campo_disco = [](const Campo& c, const char* v) {
    return [&c, v](DiscoPrueba& d) {
      auto disco = leer<Disco>(d, 0);
      disco.poner(c, v);
      escribir(d, 0, disco);
    };
  };
  std::vector<Falla> fallas = {
      {"inicio_mbr distinto de 79", campo_disco(Disco::inicio_mbr, "80"), "inicio_mbr"},
      {"particiones sin registro de arranque", campo_disco(Disco::particiones, "1"),
       "no nombra EXT3 ni FAT"},
      {"registro de arranque con datos en un disco sin particiones",
       [](DiscoPrueba& d) {
         Mbr mbr;
         mbr.poner(Mbr::tipo_particion, "Primaria");
         escribir(d, kOffsetMbr, mbr);
       },
       "no nombra EXT3 ni FAT"},
  };
  EsperaQueCadaFallaSeReporte(fallas, [] { return DiscoPrueba(Orden::kNinguna); });
}

TEST(VerificadorCabecera, UnTamanoQueNoEsMultiploDeCuatroSeReporta) {
  DiscoPrueba d(Orden::kNinguna, 4);
  auto disco = leer<Disco>(d, 0);
  disco.poner(Disco::tamano, 5);
  d.bytes().resize(5 << 20);
  escribir(d, 0, disco);
  Resultado r = verificar(d);
  EXPECT_EQ(r.estado, kVerificacionConProblemas);
  EXPECT_NE(r.salida.find("multiplo de 4"), std::string::npos) << r.salida;
}

TEST(VerificadorCabecera, LoQueNoEsUnaImagenDeDiscoNoSePuedeVerificar) {
  struct Caso {
    const char* nombre;
    std::function<void(DiscoPrueba&)> romper;
    const char* mensaje;
  } casos[] = {
      {"mas corta que su tamano", [](DiscoPrueba& d) { d.bytes().resize(1 << 20); },
       "Error: el disco d1 no es valido o esta dañado (mide 1048576 bytes"},
      {"mas corta que una cabecera", [](DiscoPrueba& d) { d.bytes().resize(40); },
       "Error: el disco d1 no es valido o esta dañado ("},
      {"otro nombre en la cabecera",
       [](DiscoPrueba& d) {
         auto disco = leer<Disco>(d, 0);
         disco.poner(Disco::nombre, "d2");
         escribir(d, 0, disco);
       },
       "Error: el disco d1 no es valido o esta dañado (su cabecera lo llama 'd2')"},
      {"un fallo de lectura", [](DiscoPrueba& d) { d.entorno().fallar_lectura = 1; },
       "Error: no se pudo leer el disco d1 ("},
  };
  for (const Caso& c : casos) {
    DiscoPrueba d(Orden::kNinguna);
    c.romper(d);
    Resultado r = verificar(d);
    EXPECT_EQ(r.estado, kVerificacionImposible) << c.nombre;
    EXPECT_EQ(r.salida.rfind(c.mensaje, 0), 0u) << c.nombre << "\n" << r.salida;
  }
}

TEST(VerificadorCabecera, UnDiscoRetenidoPorSuMenuEstaEnUso) {
  DiscoPrueba d(Orden::kNinguna);
  Reserva menu = d.entorno().reservar(d.ctx().g.directorio);
  ASSERT_EQ(menu.estado, EstadoReserva::kTomada);
  Resultado r = verificar(d);
  EXPECT_EQ(r.estado, kVerificacionImposible);
  EXPECT_EQ(r.salida, "Error: el disco d1 esta en uso por otro proceso\n");
  menu = {};
  EXPECT_EQ(verificar(d).estado, kVerificacionSana);
}

TEST(VerificadorCabecera, UnDiscoQueNoExisteOUnNombreNoValidoNoSeVerifican) {
  DiscoPrueba d(Orden::kNinguna);
  Resultado r = verificar(d, "d9");
  EXPECT_EQ(r.estado, kVerificacionImposible);
  EXPECT_EQ(r.salida, "Error: el disco d9 no existe\n");
  for (const char* nombre : {"", "..", "a/b", "../sistema/d1"}) {
    r = verificar(d, nombre);
    EXPECT_EQ(r.estado, kVerificacionImposible) << nombre;
    EXPECT_EQ(r.salida.rfind("Error: nombre de disco no valido", 0), 0u) << r.salida;
  }
}

}  // namespace
}  // namespace tovarn::prueba
