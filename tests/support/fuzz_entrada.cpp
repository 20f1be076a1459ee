// The console-input fuzzing harness on a fresh in-memory disk.
#include "support/fuzz_entrada.h"

#include <vector>

#include "imagen/imagen_memoria.h"
#include "menus/verificar.h"
#include "support/disco_prueba.h"
#include "support/fuzz_disco.h"
#include "support/fuzz_sesion.h"

namespace tovarn::prueba {

namespace {

// Each freshly partitioned disk is laid out once per process and copied for each run.
const std::vector<unsigned char>& disco_fresco(Orden orden) {
  static const std::vector<unsigned char> ext3_fat = DiscoPrueba(Orden::kExt3Fat).bytes();
  static const std::vector<unsigned char> fat_ext3 = DiscoPrueba(Orden::kFatExt3).bytes();
  return orden == Orden::kExt3Fat ? ext3_fat : fat_ext3;
}

// True when the input ended inside a partition layout, at the FAT protection question:
// the disk is then left half laid out, as an ended input leaves it. An input that ends
// at the FAT mirror's login is no such case: the login comes before a change's first
// write, so the disk stays sound.
bool cortada_a_medias(std::string_view salida) {
  constexpr auto npos = std::string_view::npos;
  const auto proteccion = salida.rfind("Desea proteger el sistema con contraseña?");
  return proteccion != npos &&
         salida.find("Particion FAT creada exitosamente!", proteccion) == npos;
}

}  // namespace

std::string fuzz_entrada(std::string_view datos) {
  if (datos.empty()) return "";
  const Orden orden =
      (static_cast<unsigned char>(datos[0]) & 1) ? Orden::kFatExt3 : Orden::kExt3Fat;
  const std::string_view entrada = datos.substr(1);
  // One disk for every run, put back from the fresh one by what the last run changed.
  static DiscoFuzz disco;
  disco.cargar(disco_fresco(orden));
  SesionFuzz s = correr_sesion(disco.entorno(), entrada);
  if (!s.fallo.empty()) return s.fallo;
  // The user can only make the damage message appear by typing it as a content.
  if (hay_dano(s.salida) && entrada.find("dañado") == std::string_view::npos) {
    return "un disco escrito solo por el programa se dio por danado:\n" + s.salida;
  }
  std::string informe;
  std::string fallo;
  const int estado = disco.verificar(informe, fallo);
  if (!fallo.empty()) return fallo;
  if (estado != kVerificacionSana && !cortada_a_medias(s.salida)) {
    return "el disco no quedo sano tras la sesion:\n" + informe + "\n" + s.salida;
  }
  return "";
}

}  // namespace tovarn::prueba
