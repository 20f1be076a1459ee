// Reading the journals' marks and the change a record names.
#include "reparacion/marcas.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "bitacora/bitacora.h"
#include "disco/mbr.h"
#include "registros/ext3.h"
#include "registros/ext3_layout.h"
#include "registros/fat.h"
#include "registros/fat_layout.h"
#include "reparacion/arbol.h"
#include "verificador/informe.h"

namespace tovarn::reparacion {

namespace {

// A partition's header as read once, standing at its place in an image of the disk's
// size, with nothing else in it. The file systems' checks of a header run on this copy:
// one that fails says the header makes no sense, never that a read failed.
class CabeceraLeida : public ArchivoImagen {
 public:
  CabeceraLeida(std::uint64_t tamano, long long inicio, std::span<const unsigned char> bytes)
      : tamano_(tamano),
        inicio_(static_cast<std::uint64_t>(inicio)),
        bytes_(bytes.begin(), bytes.end()) {}
  std::uint64_t tamano() const override { return tamano_; }
  bool leer(std::uint64_t offset, unsigned char* destino, std::size_t n) override {
    if (offset < inicio_ || offset - inicio_ > bytes_.size() ||
        n > bytes_.size() - (offset - inicio_)) {
      return false;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset - inicio_), n, destino);
    return true;
  }
  bool escribir(std::uint64_t, const unsigned char*, std::size_t) override { return false; }

 private:
  std::uint64_t tamano_;
  std::uint64_t inicio_;
  std::vector<unsigned char> bytes_;
};

// That side's header read from the disk (DiscoDanado when the read fails), then checked
// on its own copy (SinBitacora when it lies outside the image or makes no sense).
template <class Cabecera, class Abrir>
auto abrir_cabecera(DiscoAbierto& disco, const Particion& part, Cabecera& cabecera, Abrir abrir) {
  Imagen& img = disco.imagen();
  if (!img.contiene(part.inicio, Cabecera::kTamano)) {
    throw SinBitacora("cabecera de particion fuera de la imagen");
  }
  Cabecera leida = img.leer_registro<Cabecera>(part.inicio);
  Imagen copia(std::make_unique<CabeceraLeida>(img.tamano(), part.inicio, leida.bytes));
  try {
    return abrir(copia, part.inicio, &cabecera);
  } catch (const DiscoDanado& e) {
    throw SinBitacora(e.what());
  }
}

Diario diario(DiscoAbierto& disco, Lado lado) {
  Particion part = disco.particion(lado);
  if (part.sistema == SistemaArchivos::kExt3) {
    Superbloque sb;
    Ext3Layout l = abrir_cabecera(disco, part, sb, abrir_ext3);
    return {l.log(1), l.n,
            sb.numero(Superbloque::cantidad_logs) - sb.numero(Superbloque::logs_libres)};
  }
  Boot boot;
  FatLayout l = abrir_cabecera(disco, part, boot, abrir_fat);
  return {l.log(1), l.n, boot.numero(Boot::siguiente_log_libre) - 1};
}

bool slot_en_uso(Imagen& img, const Diario& d, long long k) {
  unsigned char estado[Log::estado.ancho];
  img.leer(d.inicio + (k - 1) * Log::kTamano, estado);
  return leer_numero_campo(std::span<const unsigned char>(estado, sizeof estado), Log::estado) != 0;
}

// The last slot in use (0 when none): the one the counters name, checked against the
// slots around it. A stop between a record and its counters leaves them one behind
// (the slot after the one they name is in use); counters that name more than is in use
// are damage, and the scan down finds the last record there too.
long long ultimo_en_uso(Imagen& img, const Diario& d) {
  long long k = std::clamp(d.pista, 0LL, d.n);
  while (k >= 1 && !slot_en_uso(img, d, k)) --k;
  while (k < d.n && slot_en_uso(img, d, k + 1)) ++k;
  return k;
}

}  // namespace

Lectura leer_ultimo(DiscoAbierto& disco, Lado lado) {
  Lectura r;
  r.diario = diario(disco, lado);
  long long k = ultimo_en_uso(disco.imagen(), r.diario);
  if (k == 0) return r;
  Registro reg;
  reg.slot = k;
  reg.offset = r.diario.inicio + (k - 1) * Log::kTamano;
  disco.imagen().leer(reg.offset, reg.log.bytes);
  r.ultimo = reg;
  return r;
}

namespace {

// A name an entry can have, as a record stores it: no blank, no "/", no control byte.
bool nombre_sano(std::string_view n) {
  if (n.empty() || n.size() > kNombreEntradaMaximo) return false;
  for (unsigned char c : n) {
    if (c == '/' || c == ' ' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool empieza(std::string_view t, std::string_view p) {
  return t.substr(0, p.size()) == p;
}

}  // namespace

std::string operacion_de(const Log& log) {
  std::string op = log.texto(Log::tipo_operacion);
  if (empieza(op, kCopia)) op.erase(0, kCopia.size());
  return op;
}

// The change a whole record names; nullopt when it cannot be made sense of.
std::optional<Cambio> leer_cambio(const Log& log) {
  Cambio c;
  c.operacion = operacion_de(log);
  const std::string path = log.texto(Log::path);
  const std::string texto = log.texto(Log::contenido);
  std::size_t sep = path.find("://");
  if (sep == std::string::npos || path.size() >= kLogPathMaximo) return std::nullopt;
  std::vector<std::string> ruta = partir_ruta(std::string_view(path).substr(sep + 3));
  for (const std::string& n : ruta) {
    if (!nombre_sano(n)) return std::nullopt;
  }
  const bool entero = texto.size() < 509;
  auto tras = [&](std::string_view prefijo) -> std::optional<std::string> {
    if (!empieza(texto, prefijo)) return std::nullopt;
    return texto.substr(prefijo.size());
  };
  std::optional<std::string> resto;
  if (c.operacion == "Crear carpeta" && (resto = tras("Carpeta creada: "))) {
    c.tipo = Tipo::kCrearCarpeta;
    c.nombre = *resto;
  } else if (c.operacion == "Crear archivo" && (resto = tras("Archivo creado: "))) {
    c.tipo = Tipo::kCrearArchivo;
    std::size_t fin = resto->find(" Contenido: ");
    if (fin == std::string::npos) return std::nullopt;
    c.nombre = resto->substr(0, fin);
    if (entero) c.contenido = resto->substr(fin + 12);
  } else if (c.operacion == "Eliminar carpeta" && (resto = tras("Carpeta eliminada: ")) &&
             !resto->empty() && resto->back() == '/') {
    c.tipo = Tipo::kEliminarCarpeta;
    c.nombre = resto->substr(0, resto->size() - 1);
  } else if (c.operacion == "Eliminar archivo" && (resto = tras("Archivo eliminado: "))) {
    c.tipo = Tipo::kEliminarArchivo;
    c.nombre = *resto;
  } else if (c.operacion == "Renombrar archivo" && (resto = tras("nuevo nombre: ")) &&
             !ruta.empty()) {
    c.tipo = Tipo::kRenombrar;
    c.nombre = ruta.back();
    ruta.pop_back();
    c.nuevo = *resto;
    if (!nombre_sano(c.nuevo)) return std::nullopt;
  } else if (c.operacion == "Editar archivo" && (resto = tras("nuevo texto: ")) && !ruta.empty()) {
    c.tipo = Tipo::kEditar;
    c.nombre = ruta.back();
    ruta.pop_back();
    if (entero) c.contenido = *resto;
  } else {
    return std::nullopt;
  }
  if (!nombre_sano(c.nombre)) return std::nullopt;
  c.carpeta = std::move(ruta);
  std::string ruta_entrada;
  for (const std::string& n : c.carpeta) ruta_entrada += n + "/";
  ruta_entrada += c.nombre;
  c.mostrado = c.operacion + " " + verificacion::mostrar_ruta(ruta_entrada);
  return c;
}

// What the shown change of a record reads when the record cannot be made sense of.
std::string mostrar_registro(const Log& log) {
  std::string path = log.texto(Log::path);
  std::size_t sep = path.find("://");
  std::string op = verificacion::mostrar(operacion_de(log));
  if (sep == std::string::npos) return op;
  return op + " " + verificacion::mostrar_ruta(path.substr(sep + 3));
}

bool contadores_atrasados(DiscoAbierto& disco, Lado lado, const Lectura& l) {
  if (!l.ultimo) return false;
  const long long u = l.ultimo->slot;
  const long long n = l.diario.n;
  Particion part = disco.particion(lado);
  if (part.sistema == SistemaArchivos::kExt3) {
    Superbloque sb = disco.imagen().leer_registro<Superbloque>(part.inicio);
    return sb.numero(Superbloque::logs_libres) == n - u + 1;
  }
  Boot b = disco.imagen().leer_registro<Boot>(part.inicio);
  const long long siguiente = b.numero(Boot::siguiente_log_libre);
  const long long usados = b.numero(Boot::logs_usados);
  const long long libres = b.numero(Boot::logs_libres);
  const bool antes_o_despues = (siguiente == u || siguiente == u + 1) &&
                               (usados == u - 1 || usados == u) &&
                               (libres == n - u + 1 || libres == n - u);
  const bool todos_despues = siguiente == u + 1 && usados == u && libres == n - u;
  return antes_o_despues && !todos_despues;
}

}  // namespace tovarn::reparacion
