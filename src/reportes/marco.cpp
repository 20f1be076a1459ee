// The report frame and the report file's path.
#include "reportes/marco.h"

#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "disco/mbr.h"
#include "reportes/reportes.h"
#include "imagen/archivo_reporte.h"
#include "menus/ayudas.h"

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

void set_disco_reporte(Contexto& ctx, std::string_view nombre, const Disco& disco) {
  set_disco(ctx, disco.texto(Disco::nombre));
  Mbr mbr;
  {
    Imagen img(ctx.entorno.abrir(ctx.g.directorio));
    mbr = leer_mbr(img);
  }
  settime_reporte(ctx);
  const char* plantilla =
      mbr.es(Mbr::sistema_archivos, "EXT3") ? "%sEXT3%s_%s_%s.txt" : "%sFAT%s_%s_%s.txt";
  ctx.g.directorio_reporte = formato(plantilla, sistema_reporte, disco.texto(Disco::nombre).c_str(),
                                     std::string(nombre).c_str(), ctx.g.fecha.c_str());
}

void escribir_reporte(Contexto& ctx, const Disco& disco, std::string_view nombre,
                      const std::function<void(std::ostream&)>& contenido) {
  Consola& c = ctx.consola;
  set_disco_reporte(ctx, nombre, disco);
  const std::string ruta = ctx.g.directorio_reporte;
  bool creado = false;
  // A throw from `contenido` destroys the unpublished file, which removes it.
  if (std::unique_ptr<ArchivoReporte> archivo = ctx.entorno.crear_reporte(ruta)) {
    SalidaReporte salida(*archivo);
    std::ostream out(&salida);
    contenido(out);
    out.flush();
    creado = salida.bien() && archivo->publicar();
  }
  if (creado) {
    c.linea("Reporte creado en:\n-------------");
    c.escribir(formato("%s\n-------------\n", ruta.c_str()));
    c.linea("Presione una tecla para continuar...");
  } else {
    c.escribir(formato("Error: no se pudo crear el reporte %s\n", ruta.c_str()));
  }
  c.esperar_tecla();
}

}  // namespace tovarn
