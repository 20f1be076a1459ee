// Renaming the lines of a folder content.
#include "ext3/renombre.h"

#include "ext3/lineas.h"

namespace tovarn {

// Rebuilds a folder's text line by line, swapping the name only where the inode is a file. The
// partition is only read; the caller gets the new text and has to write it.
std::string renombrar_lineas(ParticionExt3& particion, std::string_view contenido,
                             std::string_view viejo, std::string_view nuevo,
                             std::vector<bool>& archivos) {
  archivos.clear();
  std::string resultado;
  resultado.reserve(contenido.size() + 1);
  const bool punto = es_punto(viejo);
  cada_linea(contenido, [&](const LineaCarpeta& l) {
    if (punto || l.nombre != viejo) {
      reconstruir_en(resultado, l);
      return true;
    }
    // A folder with the old name keeps its line but still adds a false to `archivos`.
    bool archivo = particion.inodo(leer_numero_campo(l)).es(Inodo::i_tipo, "file");
    archivos.push_back(archivo);
    reconstruir_en(resultado, archivo ? LineaCarpeta{nuevo, l.numero} : l);
    return true;
  });
  return resultado;
}

}  // namespace tovarn
