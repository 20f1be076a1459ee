// Running a whole verification: opening the image, each check in turn, the summary.
#include "verificador/verificador.h"

#include "menus/contexto.h"
#include "registros/texto.h"
#include "verificador/cabecera.h"
#include "verificador/espejo.h"
#include "verificador/ext3.h"
#include "verificador/fat.h"
#include "verificador/informe.h"

namespace tovarn {

using verificacion::Informe;
using verificacion::mostrar;

namespace {

void no_valido(Consola& c, const std::string& nombre, const std::string& motivo) {
  c.escribir(formato("Error: el disco %s no es valido o esta dañado (%s)\n", nombre.c_str(),
                     motivo.c_str()));
}

int verificar_imagen(Imagen& img, const std::string& nombre, Consola& c) {
  Disco disco;
  if (auto motivo = verificacion::no_es_disco(img, nombre, disco)) {
    no_valido(c, nombre, *motivo);
    return kVerificacionImposible;
  }
  Informe inf(c);
  verificacion::Disposicion d = verificacion::verificar_arranque(img, disco, inf);
  std::optional<verificacion::Arbol> ext3;
  std::optional<verificacion::Arbol> fat;
  if (d.ext3) ext3 = verificacion::verificar_ext3(img, d.ext3->inicio, d.tamano_particion, inf);
  if (d.fat) fat = verificacion::verificar_fat(img, d.fat->inicio, d.tamano_particion, nombre, inf);
  if (ext3 && fat) verificacion::comparar_espejo(std::move(*ext3), std::move(*fat), inf);

  if (inf.problemas() == 0) {
    c.escribir(formato("El disco %s esta sano\n", nombre.c_str()));
    return kVerificacionSana;
  }
  if (inf.problemas() == 1) {
    c.escribir(formato("Se encontro 1 problema en el disco %s\n", nombre.c_str()));
  } else {
    c.escribir(
        formato("Se encontraron %lld problemas en el disco %s\n", inf.problemas(), nombre.c_str()));
  }
  return kVerificacionConProblemas;
}

}  // namespace

int verificar_disco(const std::string& nombre, Consola& c, EntornoImagenes& entorno) {
  if (!nombre_de_disco_valido(nombre)) {
    c.escribir(formato("Error: nombre de disco no valido: '%s' (1 a 50 caracteres, sin '/')\n",
                       mostrar(nombre).c_str()));
    return kVerificacionImposible;
  }
  Apertura estado = Apertura::kAbierta;
  auto archivo = entorno.abrir_lectura(std::string(sistema) + nombre, estado);
  switch (estado) {
    case Apertura::kAbierta:
      break;
    case Apertura::kNoExiste:
      c.escribir(formato("Error: el disco %s no existe\n", nombre.c_str()));
      return kVerificacionImposible;
    case Apertura::kEnUso:
      c.escribir(formato("Error: el disco %s esta en uso por otro proceso\n", nombre.c_str()));
      return kVerificacionImposible;
    case Apertura::kNoLegible:
    case Apertura::kNoEscribible:  // only openings for writing tell this apart
      no_valido(c, nombre, "no se puede abrir para leer");
      return kVerificacionImposible;
    case Apertura::kNoRegular:
      no_valido(c, nombre, "no es un archivo regular");
      return kVerificacionImposible;
  }
  try {
    Imagen img(std::move(archivo));
    return verificar_imagen(img, nombre, c);
  } catch (const DiscoDanado& e) {
    c.escribir(formato("Error: no se pudo leer el disco %s (%s)\n", nombre.c_str(), e.what()));
    return kVerificacionImposible;
  }
}

int verificar_disco(const std::string& nombre, Consola& consola) {
  EntornoPosix entorno;
  return verificar_disco(nombre, consola, entorno);
}

}  // namespace tovarn
