// A report file's path and its writing.
#include "reportes/archivo.h"

#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "disco/mbr.h"
#include "imagen/archivo_reporte.h"
#include "registros/texto.h"
#include "reportes/reportes.h"

namespace tovarn {

namespace {

// The report's bytes gathered in pieces of 64 KiB and handed to its file as each fills,
// so that a report of any size takes no more memory than that. After a failed write it
// takes nothing more: the stream goes bad, and the rest of the content is not even
// formatted.
class SalidaReporte : public std::streambuf {
 public:
  explicit SalidaReporte(ArchivoReporte& archivo) : archivo_(archivo), buf_(64 * 1024) {
    setp(buf_.data(), buf_.data() + buf_.size());
  }
  // True while every byte handed over has been written.
  bool bien() const { return bien_; }

 protected:
  int_type overflow(int_type c) override {
    if (!entregar()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return entregar() ? 0 : -1; }

 private:
  bool entregar() {
    if (bien_ && pptr() > pbase()) {
      bien_ = archivo_.escribir(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    }
    setp(buf_.data(), buf_.data() + buf_.size());
    return bien_;
  }

  ArchivoReporte& archivo_;
  std::vector<char> buf_;
  bool bien_ = true;
};

}  // namespace

std::string ruta_reporte(DiscoAbierto& disco, std::string_view nombre, std::string_view fecha) {
  Mbr mbr = leer_mbr(disco.imagen());
  const char* plantilla =
      mbr.es(Mbr::sistema_archivos, "EXT3") ? "%sEXT3%s_%s_%s.txt" : "%sFAT%s_%s_%s.txt";
  return formato(plantilla, sistema_reporte, disco.nombre().c_str(), std::string(nombre).c_str(),
                 std::string(fecha).c_str());
}

bool escribir_reporte(EntornoImagenes& entorno, const std::string& ruta,
                      const std::function<void(std::ostream&)>& contenido) {
  // A throw from `contenido` destroys the unpublished file, which removes it.
  std::unique_ptr<ArchivoReporte> archivo = entorno.crear_reporte(ruta);
  if (!archivo) return false;
  SalidaReporte salida(*archivo);
  std::ostream out(&salida);
  contenido(out);
  out.flush();
  return salida.bien() && archivo->publicar();
}

}  // namespace tovarn
