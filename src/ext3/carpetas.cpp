// A folder's steps: creating entries in it, the name check and the lookups.
#include "ext3/cadena.h"
#include "ext3/guardado.h"
#include "ext3/lineas.h"
#include "ext3/mapa.h"
#include "ext3/pasos.h"

namespace tovarn {

namespace {

// Appends the entry line of `numero` to the content of folder `padre` in the change.
void anadir_entrada(Cambio& c, long long padre, const std::string& contenido,
                    std::string_view nombre, long long numero) {
  reescribir(c, contenido + linea_de_entrada(nombre, numero), "dir", padre);
}

// The folder an entry goes into must be in use, so that the new inode cannot be it.
void comprobar_padre(Cambio& c, long long padre) {
  if (!c.mapa().inodo_usado(padre)) {
    throw DiscoDanado("la carpeta " + std::to_string(padre) + " no esta en uso");
  }
}

}  // namespace

PasosEnCarpeta::PasosEnCarpeta(DiscoAbierto& disco, Lado lado, long long carpeta)
    : particion_(disco, lado), carpeta_(carpeta) {}

const std::string& PasosEnCarpeta::contenido() {
  if (!contenido_) contenido_ = texto_de(particion_, particion_.inodo(carpeta_));
  return *contenido_;
}

int PasosEnCarpeta::repetidos(std::string_view nombre) {
  if (!particion_.inodo(carpeta_).es(Inodo::i_tipo, "dir")) return 0;
  int coincidencias = 0;
  cada_linea(contenido(), [&](const LineaCarpeta& l) {
    if (l.nombre == nombre) ++coincidencias;
    return true;
  });
  return coincidencias;
}

void PasosEnCarpeta::crear_carpeta(std::string_view nombre, std::string_view fecha) {
  Cambio c(particion_, fecha);
  comprobar_padre(c, carpeta_);
  long long nuevo = c.mapa().siguiente_inodo();
  std::string propio = ". " + std::to_string(nuevo) + "\n.. " + std::to_string(carpeta_) + "\n";
  long long numero = almacenar(c, propio, "dir");
  anadir_entrada(c, carpeta_, contenido(), nombre, numero);
  c.confirmar();
}

void PasosEnCarpeta::crear_archivo(std::string_view nombre, std::string_view contenido_archivo,
                                   std::string_view fecha) {
  Cambio c(particion_, fecha);
  comprobar_padre(c, carpeta_);
  long long numero = almacenar(c, contenido_archivo, "file");
  anadir_entrada(c, carpeta_, contenido(), nombre, numero);
  c.confirmar();
}

void PasosEnCarpeta::reescribir_carpeta(std::string_view contenido_nuevo, std::string_view fecha) {
  Cambio c(particion_, fecha);
  reescribir(c, contenido_nuevo, "dir", carpeta_);
  c.confirmar();
}

std::optional<long long> PasosEnCarpeta::buscar(std::string_view nombre) {
  ParticionExt3& p = particion_;
  if (!p.inodo(carpeta_).es(Inodo::i_tipo, "dir") || es_punto(nombre)) return std::nullopt;
  std::optional<long long> hallado;
  std::size_t i = 0;
  cada_linea(contenido(), [&](const LineaCarpeta& l) {
    if (i++ < 2 || l.nombre != nombre) return true;
    hallado = leer_numero_campo(l);
    return false;
  });
  if (hallado) p.layout().comprobar_inodo(*hallado);
  return hallado;
}

bool inodo_es(ParticionExt3& p, long long k, std::string_view tipo) {
  if (k == 0) return false;
  p.layout().comprobar_inodo(k);
  // A released inode keeps its record: only its bitmap byte tells that it is free.
  return inodo_en_uso(p, k) && p.inodo(k).es(Inodo::i_tipo, tipo);
}

bool PasosEnCarpeta::tiene(std::string_view nombre, bool es_carpeta) {
  std::optional<long long> k = buscar(nombre);
  return k && inodo_es(particion_, *k, es_carpeta ? "dir" : "file");
}

}  // namespace tovarn
