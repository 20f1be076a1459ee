// The FAT formatter: the protection dialogue, then the partition in one sequential pass.
#include "fat/formato.h"

#include <string>
#include <vector>

#include "registros/fat_layout.h"
#include "fat/particion.h"
#include "menus/fat_preguntas.h"
#include "menus/ayudas.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

namespace {

struct Proteccion {
  std::string usuario;
  std::string password;
};

Proteccion preguntar_proteccion(Consola& c) {
  Proteccion p;
  if (preguntar_si_no(c, "Desea proteger el sistema con contraseña?") == 1) {
    p.usuario = leer_credencial(c, "Usuario: ", false);
    p.password = leer_credencial(c, "Password: ", true);
  }
  return p;
}

Boot boot_nuevo(const std::string& raiz, const Proteccion& proteccion, long long tamano,
                const FatLayout& l, const std::string& fecha) {
  Boot b;
  b.poner(Boot::raiz, raiz);
  b.poner(Boot::usuario, proteccion.usuario);
  b.poner(Boot::password, proteccion.password);
  b.poner(Boot::tamano_sistema, tamano);
  b.poner(Boot::tablas_usadas, "0");
  b.poner(Boot::bloques_usados, "0");
  b.poner(Boot::logs_usados, "0");
  b.poner(Boot::siguiente_tabla_libre, "1");
  b.poner(Boot::siguiente_bloque_libre, "1");
  b.poner(Boot::siguiente_log_libre, "1");
  b.poner(Boot::tablas_libres, l.n);
  b.poner(Boot::bloques_libres, l.n);
  b.poner(Boot::logs_libres, l.n);
  b.poner(Boot::fecha_creacion, fecha);
  b.poner(Boot::fecha_montaje, "00/00/0000 00:00");
  b.poner(Boot::contador_montajes, "0");
  b.poner(Boot::inicio_tablas, l.rel_tablas());
  b.poner(Boot::inicio_bloques, l.rel_bloques());
  b.poner(Boot::inicio_log, l.rel_log());
  b.poner(Boot::tamano_tabla, static_cast<long long>(Tabla::kTamano));
  b.poner(Boot::tamano_bloque, static_cast<long long>(Datos::kTamano));
  b.poner(Boot::tamano_log, kFatTamanoLog);
  return b;
}

// Writes bytes from one offset on in runs of about 1 MiB.
class EscritorSecuencial {
 public:
  EscritorSecuencial(Imagen& img, long long offset) : img_(img), offset_(offset) {
    buf_.reserve(kRun);
  }
  template <std::size_t N>
  void agregar(const Registro<N>& r, long long veces) {
    for (long long i = 0; i < veces; ++i) {
      buf_.insert(buf_.end(), r.bytes.begin(), r.bytes.end());
      if (buf_.size() + N > kRun) vaciar();
    }
  }
  void vaciar() {
    if (buf_.empty()) return;
    img_.escribir(offset_, buf_);
    offset_ += static_cast<long long>(buf_.size());
    buf_.clear();
  }

 private:
  static constexpr std::size_t kRun = 1 << 20;
  Imagen& img_;
  long long offset_;
  std::vector<unsigned char> buf_;
};

}  // namespace

long long fat(Contexto& ctx, long long tamano, long long inicio, const Disco& disco) {
  set_disco(ctx, disco.texto(Disco::nombre));
  Imagen img(ctx.entorno.abrir(ctx.g.directorio));
  FatLayout l = FatLayout::para(inicio, FatLayout::n_para_tamano(tamano));
  if (tamano < kFatCabecera || !img.contiene(inicio, l.usados())) {
    throw DiscoDanado("particion FAT fuera de la imagen");
  }
  Proteccion proteccion = preguntar_proteccion(ctx.consola);
  settime(ctx);
  Boot boot = boot_nuevo(disco.texto(Disco::nombre), proteccion, tamano, l, ctx.g.fecha);

  EscritorSecuencial escritor(img, inicio);
  escritor.agregar(boot, 1);
  escritor.agregar(tabla_libre(), l.n);
  escritor.agregar(datos_libre(), l.n);
  escritor.vaciar();
  img.escribir_ceros(l.log(1), l.n * kFatTamanoLog);
  ctx.g.ifor = static_cast<int>(l.n);

  Disco cabecera = img.leer_registro<Disco>(0);
  cabecera.poner(Disco::particiones, cabecera.numero(Disco::particiones) + 1);
  img.escribir_registro(0, cabecera);
  ctx.consola.linea("Particion FAT creada exitosamente!");
  return l.usados();
}

}  // namespace tovarn
