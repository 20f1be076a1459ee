// Repairing a whole disk: an interrupted change, the journals, both trees, the counts;
// worked out on an image laid over the disk's, checked, then written out.
#include "reparacion/reparar.h"

#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "disco/almacen.h"
#include "disco/disco_abierto.h"
#include "disco/mbr.h"
#include "ext3/formato.h"
#include "fat/formato.h"
#include "imagen/errores.h"
#include "registros/disco.h"
#include "registros/ext3.h"
#include "registros/ext3_layout.h"
#include "registros/fat.h"
#include "registros/fat_layout.h"
#include "registros/log.h"
#include "registros/texto.h"
#include "reparacion/arbol.h"
#include "reparacion/entradas.h"
#include "reparacion/marcas.h"
#include "reparacion/recuento.h"
#include "reparacion/recuperacion.h"
#include "reparacion/superposicion.h"
#include "verificador/informe.h"
#include "verificador/verificador.h"

namespace tovarn::reparacion {

namespace {

using verificacion::mostrar;
using verificacion::mostrar_ruta;

class Falla : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string ruta_de(const std::vector<std::string>& carpeta, const std::string& nombre) {
  std::string r;
  for (const std::string& n : carpeta) r += n + "/";
  return r + nombre;
}

// The folder flag a journal operation carries, plain or behind "COPIA:"; -1 for none.
int es_carpeta_de(std::string_view operacion) {
  constexpr std::string_view kCopia = "COPIA:";
  if (operacion.starts_with(kCopia)) operacion.remove_prefix(kCopia.size());
  constexpr std::array<std::pair<std::string_view, int>, 6> kOperaciones{{{"Crear carpeta", 1},
                                                                          {"Crear archivo", 0},
                                                                          {"Eliminar carpeta", 1},
                                                                          {"Eliminar archivo", 0},
                                                                          {"Renombrar archivo", 0},
                                                                          {"Editar archivo", 0}}};
  for (const auto& [nombre, carpeta] : kOperaciones) {
    if (nombre == operacion) return carpeta;
  }
  return -1;
}

bool en_blanco(const Log& log) {
  for (unsigned char b : log.bytes) {
    if (b != 0) return false;
  }
  return true;
}

// The entries of the tree to keep where `a` (the active partition's) and `b` (the
// mirror's) are the same entry, either absent: a's where it reads, else b's; a folder
// read on both sides holds the entries of both, a's first. nullopt, with a line, when
// neither can be read.
std::optional<Nodo> unir(const Nodo* a, const Nodo* b, const std::string& ruta,
                         const std::function<void(const std::string&)>& perdida) {
  const Nodo* primero = a != nullptr && a->legible ? a : nullptr;
  const Nodo* segundo = b != nullptr && b->legible ? b : nullptr;
  if (primero == nullptr) std::swap(primero, segundo);
  if (primero == nullptr) {
    const Nodo* n = a != nullptr ? a : b;
    perdida(formato("Perdida: %s %s no se puede leer en ninguna particion (%s)",
                    n->carpeta ? "la carpeta" : "el archivo", mostrar_ruta(ruta).c_str(),
                    mostrar(n->problema).c_str()));
    return std::nullopt;
  }
  if (segundo != nullptr && segundo->carpeta != primero->carpeta) segundo = nullptr;
  Nodo r;
  r.nombre = primero->nombre;
  r.carpeta = primero->carpeta;
  r.contenido = primero->contenido;
  if (!r.carpeta) return r;
  auto hijo = [&](const Nodo* c, const std::string& nombre) -> const Nodo* {
    return c != nullptr ? c->hijo(nombre) : nullptr;
  };
  std::set<std::string> vistos;
  auto agregar = [&](const std::string& nombre) {
    if (!vistos.insert(nombre).second) return;
    const std::string sub = ruta.empty() ? nombre : ruta + "/" + nombre;
    // The active partition's side first, whichever the first-read one is.
    const Nodo* de_a = primero == a ? hijo(primero, nombre) : hijo(segundo, nombre);
    const Nodo* de_b = primero == a ? hijo(segundo, nombre) : hijo(primero, nombre);
    if (std::optional<Nodo> h = unir(de_a, de_b, sub, perdida)) r.hijos.push_back(std::move(*h));
  };
  for (const Nodo& h : primero->hijos) agregar(h.nombre);
  if (segundo != nullptr) {
    for (const Nodo& h : segundo->hijos) agregar(h.nombre);
  }
  return r;
}

long long entradas_en(const Nodo& n) {
  long long c = 0;
  for (const Nodo& h : n.hijos) c += 1 + entradas_en(h);
  return c;
}

class Reparador {
 public:
  Reparador(DiscoAbierto& disco, EntornoSuperpuesto& capa, std::string fecha, const AlReparar& al,
            long long& arreglos)
      : d_(disco), capa_(capa), fecha_(std::move(fecha)), al_(al), arreglos_(arreglos) {}

  void reparar() {
    bool marcada = recuperar();
    if (marcada) {
      // The marked change could not be brought back on the disk as it stands: the
      // trees are mended first, then it is tried again on them. The side its marks say
      // was being rewritten is not the one whose tree is kept.
      reescrita_ = lado_reescrito();
      arboles();
      reescrita_.reset();
      recuperar();
    }
    bitacoras();
    if (arboles()) {
      // A partition laid out anew got its old journal back: order it and count again.
      bitacoras();
      arboles();
    }
  }

 private:
  void arreglo(const std::string& linea) {
    ++arreglos_;
    al_(linea);
  }

  const char* fs(Lado lado) {
    return d_.particion(lado).sistema == SistemaArchivos::kExt3 ? "EXT3" : "FAT";
  }

  // ---- 1. The interrupted change. True when a marked record is left.
  bool recuperar() {
    Recuperacion r = recuperar_cambio(d_, fecha_);
    switch (r.resultado) {
      case Recuperacion::Resultado::kCompletado:
        arreglo("Cambio interrumpido terminado: " + r.cambio);
        return false;
      case Recuperacion::Resultado::kDeshecho:
        arreglo("Cambio interrumpido deshecho: " + r.cambio);
        return false;
      case Recuperacion::Resultado::kNada:
        return false;
      case Recuperacion::Resultado::kDanado:
      case Recuperacion::Resultado::kNoEscribible:
        break;
    }
    return true;
  }

  // The side a marked change may have left half-changed: the active one when its last
  // record is marked, else the mirror when its last is.
  std::optional<Lado> lado_reescrito() {
    try {
      for (Lado lado : {Lado::kActiva, Lado::kEspejo}) {
        Lectura l = leer_ultimo(d_, lado);
        if (l.ultimo && l.ultimo->estado() == 2) return lado;
      }
    } catch (const DiscoDanado&) {
      // Journals that cannot be read say nothing of the sides.
    }
    return std::nullopt;
  }

  // ---- 2. The journals.

  // Slot 1 and the slot count of that side's journal; nullopt when its first record
  // cannot be read (the partition is laid out anew later, its journal kept).
  std::optional<std::pair<long long, long long>> diario(Lado lado) {
    Particion part = d_.particion(lado);
    try {
      if (part.sistema == SistemaArchivos::kExt3) {
        Ext3Layout l = abrir_ext3(d_.imagen(), part.inicio);
        return std::make_pair(l.log(1), l.n);
      }
      FatLayout l = abrir_fat(d_.imagen(), part.inicio);
      return std::make_pair(l.log(1), l.n);
    } catch (const DiscoDanado&) {
      return std::nullopt;
    }
  }

  void bitacoras() {
    for (Lado lado : {Lado::kActiva, Lado::kEspejo}) bitacora(lado);
  }

  // Keeps the records that read whole, in their order from slot 1, each marked done;
  // the slots after them blank.
  void bitacora(Lado lado) {
    auto donde = diario(lado);
    if (!donde) return;
    const auto [inicio, n] = *donde;
    const std::string quien = std::string("Bitacora ") + fs(lado);
    Imagen& img = d_.imagen();
    // Only the records kept are held, and whether each slot was blank: a journal is
    // most of its partition, and holding every slot would hold most of the disk.
    std::vector<char> blanca(static_cast<std::size_t>(n), 0);
    std::vector<Log> guardar;
    for (long long k = 1; k <= n; ++k) {
      Log log = img.leer_registro<Log>(inicio + (k - 1) * Log::kTamano);
      blanca[static_cast<std::size_t>(k - 1)] = en_blanco(log) ? 1 : 0;
      const long long estado = log.numero(Log::estado);
      if (estado == 0) {
        if (blanca[static_cast<std::size_t>(k - 1)] == 0) {
          arreglo(formato("%s: la ranura %lld estaba libre y no en blanco: queda en blanco",
                          quien.c_str(), k));
        }
        continue;
      }
      const std::string operacion = log.texto(Log::tipo_operacion);
      const int carpeta = es_carpeta_de(operacion);
      if (carpeta < 0 || log.texto(Log::fecha_transaccion).empty()) {
        arreglo(formato("%s: la ranura %lld no se puede leer entera (operacion '%s'): se descarta",
                        quien.c_str(), k, mostrar(operacion).c_str()));
        continue;
      }
      if (!log.es(Log::estado, "1")) {
        arreglo(formato("%s: la ranura %lld (%s) tenia estado %lld: queda como hecha",
                        quien.c_str(), k, mostrar(operacion).c_str(), estado));
        log.poner(Log::estado, "1");
      }
      if (!log.es(Log::es_carpeta, carpeta != 0 ? "1" : "0")) {
        arreglo(formato("%s: la ranura %lld tenia es_carpeta '%s': queda en %d", quien.c_str(), k,
                        mostrar(log.texto(Log::es_carpeta)).c_str(), carpeta));
        log.poner(Log::es_carpeta, carpeta);
      }
      guardar.push_back(log);
    }
    bool movidos = false;
    const Log vacio;
    for (long long k = 1; k <= n; ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      const long long offset = inicio + (k - 1) * Log::kTamano;
      if (i >= guardar.size()) {
        // Blank it must be: a slot that was is left alone.
        if (blanca[i] == 0) img.escribir_registro(offset, vacio);
        continue;
      }
      // Each slot is written after it is read, apart from the others: it reads as it was.
      const Log antes = img.leer_registro<Log>(offset);
      if (guardar[i].bytes == antes.bytes) continue;
      if (antes.numero(Log::estado) == 0) movidos = true;
      img.escribir_registro(offset, guardar[i]);
    }
    if (movidos) {
      arreglo(formato("%s: sus registros quedan seguidos desde la ranura 1", quien.c_str()));
    }
  }

  // ---- 3 and 4. The trees.

  std::optional<ArbolParticion> leer_o_nada(Lado lado) {
    try {
      return leer_arbol(d_, lado);
    } catch (const DiscoDanado&) {
      return std::nullopt;
    }
  }

  // Brings both partitions to the tree to keep. True when one was laid out anew.
  bool arboles() {
    std::optional<ArbolParticion> a = leer_o_nada(Lado::kActiva);
    std::optional<ArbolParticion> b = leer_o_nada(Lado::kEspejo);
    // A partition is sound when its tree reads whole and the verifier finds nothing
    // wrong in it (its journal apart, mended on its own).
    bool danada_ext3 = false;
    bool danada_fat = false;
    verificar_disco(d_.nombre(), capa_, [&](std::string_view linea) {
      danada_ext3 = danada_ext3 || linea.starts_with("EXT3:");
      danada_fat = danada_fat || linea.starts_with("FAT:");
    });
    auto danada = [&](Lado lado) {
      return d_.particion(lado).sistema == SistemaArchivos::kExt3 ? danada_ext3 : danada_fat;
    };
    const bool a_entero =
        a && a->problemas.empty() && !danada(Lado::kActiva) && reescrita_ != Lado::kActiva;
    const bool b_entero =
        b && b->problemas.empty() && !danada(Lado::kEspejo) && reescrita_ != Lado::kEspejo;
    Nodo objetivo;
    if (a_entero) {
      objetivo = a->raiz;
    } else if (b_entero) {
      objetivo = b->raiz;
    } else if (!a && !b) {
      throw Falla("ninguna de las dos particiones se puede leer");
    } else {
      std::optional<Nodo> unido = unir(a ? &a->raiz : nullptr, b ? &b->raiz : nullptr, "",
                                       [this](const std::string& linea) { arreglo(linea); });
      if (!unido) throw Falla("la raiz no se puede leer en ninguna particion");
      objetivo = std::move(*unido);
    }
    objetivo.nombre.clear();
    const char* origen = a_entero ? fs(Lado::kActiva) : b_entero ? fs(Lado::kEspejo) : nullptr;
    bool rehecha = false;
    for (Lado lado : {Lado::kActiva, Lado::kEspejo}) {
      const std::optional<ArbolParticion>& t = lado == Lado::kActiva ? a : b;
      rehecha = igualar(lado, t, objetivo, origen) || rehecha;
    }
    return rehecha;
  }

  struct Quitada {
    std::vector<std::string> carpeta;
    std::string nombre;
    std::string por_que;
  };

  // The entries of `hay` (a legible folder) to take out for it to be `quiero`.
  void por_quitar(const Nodo& hay, const Nodo& quiero, std::vector<std::string>& carpeta,
                  std::vector<Quitada>& q) {
    std::vector<std::string> vistos;
    for (const Nodo& h : hay.hijos) {
      bool repetido = false;
      for (const std::string& v : vistos) repetido = repetido || v == h.nombre;
      if (repetido) continue;
      vistos.push_back(h.nombre);
      const Nodo* o = quiero.hijo(h.nombre);
      if (!h.legible) {
        q.push_back({carpeta, h.nombre, "no se puede leer: " + mostrar(h.problema)});
      } else if (o == nullptr) {
        q.push_back({carpeta, h.nombre, "no esta en el arbol que se conserva"});
      } else if (o->carpeta != h.carpeta || (!h.carpeta && o->contenido != h.contenido)) {
        q.push_back({carpeta, h.nombre, "distinta del arbol que se conserva"});
      } else if (h.carpeta) {
        carpeta.push_back(h.nombre);
        por_quitar(h, *o, carpeta, q);
        carpeta.pop_back();
      }
    }
  }

  struct Puesta {
    std::vector<std::string> carpeta;
    const Nodo* nodo;
  };

  void por_poner(const Nodo& hay, const Nodo& quiero, std::vector<std::string>& carpeta,
                 std::vector<Puesta>& p) {
    for (const Nodo& o : quiero.hijos) {
      const Nodo* h = hay.hijo(o.nombre);
      if (h == nullptr) {
        p.push_back({carpeta, &o});
      } else if (h->carpeta && o.carpeta) {
        carpeta.push_back(o.nombre);
        por_poner(*h, o, carpeta, p);
        carpeta.pop_back();
      }
    }
  }

  // Makes that side's partition hold `quiero`. True when it was laid out anew.
  bool igualar(Lado lado, std::optional<ArbolParticion> t, const Nodo& quiero, const char* origen) {
    const std::string quien = fs(lado);
    bool rehecha = false;
    if (!t) {
      rehacer(lado);
      rehecha = true;
      t = leer_arbol(d_, lado);
    }
    // The first count mends what the tree alone does not tell (counters, bitmaps,
    // records nothing names); later ones only follow the entries taken out.
    const auto antes = capa_.escritos();
    recontar(d_, lado, *t);
    if (capa_.escritos() != antes) {
      arreglo(quien + ": contadores, mapas y registros sin uso recalculados desde su arbol");
    }
    for (int vuelta = 0; vuelta < 16; ++vuelta) {
      std::vector<Quitada> q;
      std::vector<std::string> carpeta;
      por_quitar(t->raiz, quiero, carpeta, q);
      if (q.empty()) break;
      for (const Quitada& e : q) {
        quitar_entrada(d_, lado, e.carpeta, e.nombre, fecha_);
        arreglo(formato("%s: se quito %s (%s)", quien.c_str(),
                        mostrar_ruta(ruta_de(e.carpeta, e.nombre)).c_str(), e.por_que.c_str()));
      }
      t = leer_arbol(d_, lado);
      recontar(d_, lado, *t);
    }
    std::vector<Puesta> p;
    std::vector<std::string> carpeta;
    por_poner(t->raiz, quiero, carpeta, p);
    for (const Puesta& e : p) {
      poner_entrada(d_, lado, e.carpeta, *e.nodo, fecha_);
      const std::string ruta = mostrar_ruta(ruta_de(e.carpeta, e.nodo->nombre));
      const std::string desde = origen != nullptr ? std::string(" desde ") + origen : "";
      if (e.nodo->carpeta) {
        const long long dentro = entradas_en(*e.nodo);
        arreglo(formato("%s: se copio la carpeta %s%s (%lld %s dentro)", quien.c_str(),
                        ruta.c_str(), desde.c_str(), dentro, dentro == 1 ? "entrada" : "entradas"));
      } else {
        arreglo(
            formato("%s: se copio el archivo %s%s", quien.c_str(), ruta.c_str(), desde.c_str()));
      }
    }
    if (!p.empty()) recontar(d_, lado, leer_arbol(d_, lado));
    return rehecha;
  }

  // Lays the partition of that side out anew, as its formatter does, keeping the FAT
  // user and password and the journal's slots, and the disk's header as it was.
  void rehacer(Lado lado) {
    Imagen& img = d_.imagen();
    const Particion part = d_.particion(lado);
    const long long tamano = leer_mbr(img).numero(Mbr::tamano_particion);
    const Disco cabecera = img.leer_registro<Disco>(0);
    const bool ext3 = part.sistema == SistemaArchivos::kExt3;
    long long log1 = 0;
    long long n = 0;
    std::vector<Log> diario;
    auto guardar_diario = [&]() {
      if (!img.contiene(log1, n * Log::kTamano)) throw Falla("la bitacora no cabe en la imagen");
      for (long long k = 1; k <= n; ++k) {
        diario.push_back(img.leer_registro<Log>(log1 + (k - 1) * Log::kTamano));
      }
    };
    if (ext3) {
      const long long cuantos = Ext3Layout::n_para_tamano(tamano);
      if (cuantos < 1) throw Falla("el tamano de particion del arranque no deja lugar");
      const Ext3Layout l = Ext3Layout::para(part.inicio, cuantos);
      if (!img.contiene(part.inicio, l.usados())) throw Falla("la particion EXT3 no cabe");
      log1 = l.log(1);
      n = l.n;
      guardar_diario();
      ext(img, tamano, part.inicio, [this] { return fecha_; });
    } else {
      const FatLayout l = ubicar_formato_fat(img, tamano, part.inicio);
      log1 = l.log(1);
      n = l.n;
      guardar_diario();
      const Boot viejo = img.leer_registro<Boot>(part.inicio);
      formatear_fat(img, l, tamano, d_.nombre(), viejo.vista(Boot::usuario),
                    viejo.vista(Boot::password), fecha_);
    }
    img.escribir_registro(0, cabecera);
    for (long long k = 1; k <= n; ++k) {
      const Log& log = diario[static_cast<std::size_t>(k - 1)];
      if (!en_blanco(log)) img.escribir_registro(log1 + (k - 1) * Log::kTamano, log);
    }
    arreglo(
        formato("%s: la particion se rehace entera (su primer registro o su raiz no se "
                "puede leer)",
                ext3 ? "EXT3" : "FAT"));
  }

  DiscoAbierto& d_;
  EntornoSuperpuesto& capa_;
  std::string fecha_;
  const AlReparar& al_;
  long long& arreglos_;
  std::optional<Lado> reescrita_;  // while the trees are mended for a marked change
};

Reparacion no_verificable(Veredicto v, std::string motivo = {}) {
  Reparacion r;
  r.resultado = Reparacion::Resultado::kNoVerificable;
  r.verificacion = {v, 0, std::move(motivo)};
  return r;
}

// The repair of the held disk `disco` into `r`, checked and worked out on `base`: the same
// disk, opened for reading only through the hold (the verifier then reads only what it
// looks at, skipping the space never written in).
void reparar_abierto(DiscoAbierto& disco, Imagen& base, const std::string& ruta,
                     std::string_view fecha, const AlReparar& al_reparar, Reparacion& r) {
  const std::string& nombre = disco.nombre();
  // The disk is checked first as the verifier checks any; a sound disk is then done with.
  r.verificacion = verificar_imagen(base, nombre, [](std::string_view) {});
  if (r.verificacion.veredicto == Veredicto::kSano) return;
  if (r.verificacion.veredicto != Veredicto::kConProblemas) {
    r.resultado = Reparacion::Resultado::kNoVerificable;
    return;
  }
  // Every later check reads through the laid-over image: the disk's own hold would refuse
  // a reading of the image by path.
  EntornoSuperpuesto capa(base, ruta);
  try {
    DiscoAbierto sobre(capa, nombre);
    Reparador(sobre, capa, std::string(fecha), al_reparar, r.arreglos).reparar();
  } catch (const std::runtime_error& e) {
    // A failure of the repair, or damage met on the way: nothing has reached the disk.
    r.resultado = Reparacion::Resultado::kSinReparar;
    r.quedan.push_back(mostrar(e.what()));
    return;
  }
  Verificacion v =
      verificar_disco(nombre, capa, [&r](std::string_view linea) { r.quedan.emplace_back(linea); });
  if (v.veredicto != Veredicto::kSano) {
    r.resultado = Reparacion::Resultado::kSinReparar;
    if (r.quedan.empty()) r.quedan.push_back(v.motivo);
    return;
  }
  for (const auto& [offset, bytes] : capa.escritos()) {
    r.bytes_escritos += static_cast<long long>(bytes.size());
  }
  r.resultado = Reparacion::Resultado::kReparado;
  try {
    capa.volcar(disco.imagen(), {});
  } catch (const DiscoDanado& e) {
    r.resultado = Reparacion::Resultado::kNoEscribible;
    r.motivo = e.what();
  }
}

}  // namespace

Reparacion reparar_disco(const std::string& nombre, EntornoImagenes& entorno,
                         std::string_view fecha, const AlReparar& al_reparar) {
  if (!nombre_de_disco_valido(nombre)) return no_verificable(Veredicto::kNombreNoValido);
  const std::string ruta = ruta_de_disco(nombre);
  // Held exclusively from here until the repair is written out, its check included: no
  // other process opens the disk, nor reads it to check it, while the repair decides.
  Reserva reserva = entorno.reservar(ruta);
  if (reserva.estado == EstadoReserva::kEnUso) return no_verificable(Veredicto::kEnUso);
  Apertura apertura = Apertura::kAbierta;
  std::optional<DiscoAbierto> disco = DiscoAbierto::abrir(entorno, nombre, apertura);
  if (!disco) {
    switch (apertura) {
      case Apertura::kNoExiste:
        return no_verificable(Veredicto::kNoExiste);
      case Apertura::kEnUso:
        return no_verificable(Veredicto::kEnUso);
      case Apertura::kNoEscribible: {
        Reparacion r;
        r.resultado = Reparacion::Resultado::kSoloLectura;
        return r;
      }
      case Apertura::kNoRegular:
        return no_verificable(Veredicto::kNoValido, "no es un archivo regular");
      default:
        return no_verificable(Veredicto::kNoValido, "no se puede abrir");
    }
  }
  if (reserva.estado != EstadoReserva::kTomada) {
    return no_verificable(Veredicto::kNoValido, "no se puede reservar");
  }
  Reparacion r;
  try {
    // Read through the hold, as the verifier reads any disk; where the hold offers no
    // such opening, through the disk's own.
    std::optional<Imagen> lectura;
    if (std::unique_ptr<ArchivoImagen> archivo = reserva.reserva->abrir_lectura()) {
      lectura.emplace(std::move(archivo));
    }
    reparar_abierto(*disco, lectura ? *lectura : disco->imagen(), ruta, fecha, al_reparar, r);
  } catch (const DiscoDanado& e) {
    // Reading the disk failed before any repair, or writing it out failed at the end
    // of the hold.
    if (r.resultado == Reparacion::Resultado::kSano) {
      r = no_verificable(Veredicto::kIlegible, e.what());
    } else {
      r.resultado = Reparacion::Resultado::kNoEscribible;
      r.motivo = e.what();
    }
  }
  return r;
}

}  // namespace tovarn::reparacion
