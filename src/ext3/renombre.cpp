// Renaming the lines of a folder content.
#include "ext3/renombre.h"

#include "ext3/lineas.h"

namespace tovarn {

std::string renombrar_lineas(ParticionExt3& particion, std::string_view contenido,
                             std::string_view viejo, std::string_view nuevo,
                             std::vector<bool>& archivos) {
  archivos.clear();
  std::string resultado;
  for (const LineaCarpeta& l : partir_lineas(contenido)) {
    if (es_punto(viejo) || l.nombre != viejo) {
      resultado += reconstruir(l);
      continue;
    }
    bool archivo = particion.inodo(numero_de(l)).es(Inodo::i_tipo, "file");
    archivos.push_back(archivo);
    resultado += reconstruir(archivo ? LineaCarpeta{nuevo, l.numero} : l);
  }
  return resultado;
}

}  // namespace tovarn
