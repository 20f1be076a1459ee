// Reading a journal, and the entries each of its records concerns.
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "mapa/lectura.h"
#include "registros/log.h"
#include "registros/texto.h"

namespace tovarn::mapa {

namespace {

// True when `texto` starts with `prefijo`, leaving what follows it in `resto`.
bool tras(std::string_view texto, std::string_view prefijo, std::string_view& resto) {
  // On a mismatch `resto` keeps its old value, which callers rely on when they pass the same view
  // as both text and rest.
  if (!texto.starts_with(prefijo)) return false;
  resto = texto.substr(prefijo.size());
  return true;
}

// "/docs/" and "/docs" are the same folder; the top folder is "/".
std::string sin_barra_final(std::string ruta) {
  while (ruta.size() > 1 && ruta.back() == '/') ruta.pop_back();
  // The size test keeps a lone "/" from being emptied.
  return ruta;
}

// The picture's record of slot k, in use.
RegistroBitacora registro_de(long long k, std::span<const unsigned char> b) {
  RegistroBitacora r{k,
                     leer_texto(b, Log::tipo_operacion),
                     leer_texto(b, Log::path),
                     leer_texto(b, Log::contenido),
                     leer_texto(b, Log::fecha_transaccion),
                     {}};
  // Filled last, since the paths are worked out from the three texts just read.
  r.rutas = rutas_de_registro(r.operacion, r.path, r.contenido);
  return r;
}

}  // namespace

void BitacorasVistas::region(long long inicio, long long tamano, long long n) {
  // Means "no region" until a new one is added below. A repeated region returns with it still set,
  // so registro drops its records instead of storing them twice.
  actual_ = vistas_.size();
  for (const Vista& v : vistas_) {
    // Looked at again: it reads as it did.
    if (v.inicio == inicio && v.tamano == tamano && v.n == n) return;
  }
  Vista v;
  v.inicio = inicio;
  v.tamano = tamano;
  v.n = n;
  vistas_.push_back(std::move(v));
  actual_ = vistas_.size() - 1;
}

void BitacorasVistas::registro(long long k, std::span<const unsigned char> bytes) {
  if (actual_ >= vistas_.size()) return;
  Vista& v = vistas_[actual_];
  // The record size alone tells a journal from other regions: its slots are parsed here, the rest
  // are kept as raw bytes.
  if (v.tamano == static_cast<long long>(Log::kTamano)) {
    v.registros.push_back(registro_de(k, bytes));
  } else {
    v.numeros.push_back(k);
    // Appended in step with `numeros`, so the i-th record kept starts at byte i * tamano.
    v.bytes.insert(v.bytes.end(), bytes.begin(), bytes.end());
  }
}

BitacorasVistas::Vista* BitacorasVistas::buscar(long long inicio, long long tamano, long long n) {
  for (Vista& v : vistas_) {
    if (v.inicio != inicio || v.tamano != tamano || v.n != n || v.tomada) continue;
    // Each region is handed out once. A later request for it gets null, and the readers then scan
    // the image themselves.
    v.tomada = true;
    return &v;
  }
  return nullptr;
}

bool BitacorasVistas::tomar(long long inicio, long long slots,
                            std::vector<RegistroBitacora>& registros) {
  Vista* v = buscar(inicio, static_cast<long long>(Log::kTamano), slots);
  if (v == nullptr) return false;
  registros = std::move(v->registros);
  // True even when the journal had no slot in use, so the caller does not scan it again.
  return true;
}

std::string ruta_hija(const std::string& carpeta, std::string_view nombre) {
  std::string r = carpeta;
  // Adds the separator only where it is lacking: "/" and "docs" give "/docs", "/docs" and "a" give
  // "/docs/a".
  if (r.empty() || r.back() != '/') r += '/';
  r += nombre;
  return r;
}

std::vector<std::string> rutas_de_registro(std::string_view operacion, std::string_view path,
                                           std::string_view contenido) {
  // A copied record is read like the operation it copies; without the prefix `operacion` stays as
  // it was.
  tras(operacion, "COPIA:", operacion);
  std::size_t raiz = path.find("://");
  std::string lugar = "/";
  lugar += raiz == std::string_view::npos ? path : path.substr(raiz + 3);
  lugar = sin_barra_final(std::move(lugar));
  std::string_view nombre;
  if (operacion == "Crear carpeta" && tras(contenido, "Carpeta creada: ", nombre)) {
    return {ruta_hija(lugar, nombre)};
  }
  if (operacion == "Crear archivo" && tras(contenido, "Archivo creado: ", nombre)) {
    // The name ends where the content begins: "a.txt Contenido: hola" gives "a.txt". Without that
    // mark find returns npos and the whole rest is the name.
    return {ruta_hija(lugar, nombre.substr(0, nombre.find(" Contenido: ")))};
  }
  if (operacion == "Eliminar carpeta" && tras(contenido, "Carpeta eliminada: ", nombre)) {
    // The recorded name may end in "/", which entry paths do not carry.
    return {sin_barra_final(ruta_hija(lugar, nombre))};
  }
  if (operacion == "Eliminar archivo" && tras(contenido, "Archivo eliminado: ", nombre)) {
    return {ruta_hija(lugar, nombre)};
  }
  if (operacion == "Renombrar archivo" && tras(contenido, "nuevo nombre: ", nombre)) {
    // For a rename `lugar` is the file's old path, not its folder: "/docs/a" gives "/docs". For
    // "/a" the cut leaves nothing, which stands for the top folder.
    std::string carpeta = lugar.substr(0, lugar.rfind('/'));
    return {lugar, ruta_hija(carpeta.empty() ? "/" : carpeta, nombre)};
  }
  if (operacion == "Editar archivo") return {lugar};
  // An operation not listed, or one whose content lacks the expected prefix, concerns no entry.
  return {};
}

void leer_bitacora(Imagen& img, long long inicio, ParticionMapa& p, BitacorasVistas* vistas) {
  // May move the partition's other grids in memory; the EXT3 and FAT readers reserve three places
  // beforehand because they hold references to the first two.
  p.grillas.push_back(
      Grilla::nueva(p.sistema, "bitacora", "Bitácora", "Ranura", inicio, Log::kTamano, p.n));
  Grilla& g = p.grillas.back();
  std::vector<RegistroBitacora> vistos;
  if (vistas != nullptr && vistas->tomar(inicio, p.n, vistos)) {
    for (const RegistroBitacora& r : vistos) {
      g.usado[g.i(r.ranura)] = 1;
      // Must come before the records are moved into the partition below, which may empty their
      // texts.
      g.detalle[r.ranura] = r.operacion + " · " + r.path;
    }
    p.bitacora.insert(p.bitacora.end(), std::make_move_iterator(vistos.begin()),
                      std::make_move_iterator(vistos.end()));
    return;
  }
  // Slots in never-written space are free and not looked at: looking would make that
  // space count as data, and read it again at every later scan of the disk.
  auto libres = [](long long, long long) {};
  auto ranura = [&](long long k, std::span<const unsigned char> b) {
    if (leer_numero_campo(b, Log::estado) == 0) return;
    g.usado[g.i(k)] = 1;
    RegistroBitacora r = registro_de(k, b);
    // Same wording as for slots taken from `vistas`, so the hover text does not depend on the
    // source; built before r is moved.
    g.detalle[k] = r.operacion + " · " + r.path;
    p.bitacora.push_back(std::move(r));
  };
  verificacion::recorrer_registros<Log>(img, inicio, p.n, ranura, libres);
}

}  // namespace tovarn::mapa
