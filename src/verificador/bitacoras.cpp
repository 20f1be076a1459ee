// The journal checks, the same for both file systems but for their counters.
#include "verificador/bitacoras.h"

#include <array>
#include <span>
#include <string>

#include "registros/log.h"
#include "registros/texto.h"
#include "verificador/lectura.h"

namespace tovarn::verificacion {

namespace {

// The `estado` of a record whose change was under way: written before the change's
// first write and set to "1" after its last.
constexpr std::string_view kEnCurso = "2";

struct Operacion {
  std::string_view nombre;
  int es_carpeta;
};

constexpr std::array<Operacion, 6> kOperaciones{{{"Crear carpeta", 1},
                                                 {"Crear archivo", 0},
                                                 {"Eliminar carpeta", 1},
                                                 {"Eliminar archivo", 0},
                                                 {"Renombrar archivo", 0},
                                                 {"Editar archivo", 0}}};

// The folder flag of a journal operation name, plain or behind "COPIA:"; -1 when the
// name is none of them.
int es_carpeta_de(std::string_view nombre) {
  constexpr std::string_view kCopia = "COPIA:";
  if (nombre.starts_with(kCopia)) nombre.remove_prefix(kCopia.size());
  for (const Operacion& o : kOperaciones) {
    if (o.nombre == nombre) return o.es_carpeta;
  }
  return -1;
}

// Scans slots 1..slots from absolute `inicio`; returns how many are in use.
long long revisar_ranuras(Imagen& img, long long inicio, long long slots, const std::string& donde,
                          Informe& inf) {
  long long usados = 0;
  long long libre_desde = 0;
  // Slots the image knows to be zeros are free and blank.
  auto sin_mirar = [&](long long desde, long long) {
    if (libre_desde == 0) libre_desde = desde;
  };
  auto revisar = [&](long long k, std::span<const unsigned char> r) {
    if (leer_numero_campo(r, Log::estado) == 0) {
      if (libre_desde == 0) libre_desde = k;
      if (!en_cero(r)) {
        inf.problema(formato("%s: la ranura %lld esta libre y no en blanco", donde.c_str(), k));
      }
      return;
    }
    ++usados;
    if (inf.vista != nullptr) inf.vista->registro(k, r);
    if (libre_desde != 0) {
      inf.problema(formato("%s: la ranura %lld esta libre y la %lld, despues, en uso",
                           donde.c_str(), libre_desde, k));
      libre_desde = 0;
    }
    auto ranura = [&] { return formato("%s: la ranura %lld", donde.c_str(), k); };
    std::string_view operacion = vista_campo(r, Log::tipo_operacion);
    if (texto_es(r, Log::estado, kEnCurso)) {
      // A change that stopped between its record and its end: the path is shown whole,
      // so that the person can find where it was made.
      inf.problema("cambio interrumpido: " + mostrar(operacion) + " " +
                   imprimible(vista_campo(r, Log::path)));
    } else {
      comprobar_campo(inf, ranura, r, Log::estado, 1);
    }
    int es_carpeta = es_carpeta_de(operacion);
    if (es_carpeta < 0) {
      inf.problema(formato("%s tiene la operacion desconocida '%s'", ranura().c_str(),
                           mostrar(operacion).c_str()));
    } else {
      comprobar_campo(inf, ranura, r, Log::es_carpeta, es_carpeta);
    }
  };
  if (inf.vista != nullptr) inf.vista->region(inicio, Log::kTamano, slots);
  recorrer_registros<Log>(img, inicio, slots, revisar, sin_mirar);
  return usados;
}

}  // namespace

void verificar_bitacora_ext3(Imagen& img, const Ext3Layout& l, const Superbloque& sb,
                             Informe& inf) {
  long long usados = revisar_ranuras(img, l.log(1), l.n, "Bitacora EXT3", inf);
  comprobar_campo(inf, "Bitacora EXT3: superbloque", sb.bytes, Superbloque::logs_libres,
                  l.n - usados);
}

void verificar_bitacora_fat(Imagen& img, const FatLayout& l, const Boot& boot, Informe& inf) {
  long long usados = revisar_ranuras(img, l.log(1), l.n, "Bitacora FAT", inf);
  comprobar_campo(inf, "Bitacora FAT: boot", boot.bytes, Boot::logs_usados, usados);
  comprobar_campo(inf, "Bitacora FAT: boot", boot.bytes, Boot::logs_libres, l.n - usados);
  comprobar_campo(inf, "Bitacora FAT: boot", boot.bytes, Boot::siguiente_log_libre, usados + 1);
}

}  // namespace tovarn::verificacion
