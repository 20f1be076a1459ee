// A folder's deletions and renames, planned before anything is written.
#include "ext3/cambio.h"
#include "ext3/lineas.h"
#include "ext3/pasos.h"
#include "ext3/renombre.h"

namespace tovarn {

EliminacionExt3 PasosEnCarpeta::planear_eliminacion(std::string_view tipo,
                                                    std::string_view nombre) {
  ParticionExt3& p = particion_;
  const std::string& actual = contenido();
  const bool carpeta = tipo == "dir";
  EliminacionExt3 e;
  std::string& sin_entrada = e.contenido;
  sin_entrada.reserve(actual.size() + 1);
  long long numero = 0;
  bool hallado = false;
  const bool punto = es_punto(nombre);
  // Lines written again as they stand are copied in runs straight from the content; only
  // a line without a blank, or the last one without its line end, is rebuilt.
  const char* const fin = actual.data() + actual.size();
  const char* desde = actual.data();
  cada_linea(actual, [&](const LineaCarpeta& l) {
    const bool quitada = !punto && l.nombre == nombre;
    const char* final = l.numero.data() != nullptr ? l.numero.data() + l.numero.size()
                                                   : l.nombre.data() + l.nombre.size();
    const bool igual = l.numero.data() != nullptr && final != fin;
    if (quitada) {
      hallado = true;
      numero = leer_numero_campo(l);
    }
    if (quitada || !igual) {
      sin_entrada.append(desde, l.nombre.data());
      if (!quitada) reconstruir_en(sin_entrada, l);
      desde = final == fin ? fin : final + 1;
    }
    return true;
  });
  sin_entrada.append(desde, fin);
  if (!hallado) return e;

  // Everything the release touches is checked before anything is written.
  Inodo entrada = p.inodo(numero);
  if (!entrada.es(Inodo::i_tipo, carpeta ? "dir" : "file")) {
    e.hallazgo = EliminacionExt3::Hallazgo::kOtroTipo;
    e.contenido = actual;
    return e;
  }
  e.hallazgo = EliminacionExt3::Hallazgo::kHallada;
  e.plan = planear_liberacion(p, carpeta ? std::string(nombre) + "/" : std::string(nombre), numero);
  return e;
}

void PasosEnCarpeta::liberar(const EliminacionExt3& e, std::string_view fecha) {
  Cambio c(particion_, fecha);
  aplicar_liberacion(c, e.plan);
  c.confirmar();
}

RenombreExt3 PasosEnCarpeta::planear_renombre(std::string_view viejo, std::string_view nuevo) {
  RenombreExt3 r;
  r.contenido = renombrar_lineas(particion_, contenido(), viejo, nuevo, r.archivos);
  return r;
}

}  // namespace tovarn
