// The FAT navigator, its recursive listing and its search: one folder or file of the
// active FAT partition at a time, with the matching inode of the EXT3 mirror.
#include "menus/fat_navegador.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "espejo/espejo.h"
#include "ext3/cadena.h"
#include "ext3/lineas.h"
#include "ext3/particion.h"
#include "fat/almacen.h"
#include "fat/particion.h"
#include "imagen/errores.h"
#include "menus/apertura.h"
#include "menus/cambios.h"
#include "menus/menu_navegador.h"

namespace tovarn {

using fat_interno::abrir_particion_fat;
using fat_interno::es_carpeta;
using fat_interno::lector_tabla;
using fat_interno::LectorRegion;
using fat_interno::ParticionFat;
using fat_interno::recorrer_tabla;
using fat_interno::TextoBuscado;
using fat_interno::VistaTabla;

namespace {

// The entries of folder (nivel, padre) of the active partition, in record order, each
// listed as "k. name\n" as it is met. The table is walked in place; the parent's name is
// compared as one word first, which turns away nearly every record of another folder.
// Returns the entries' record numbers.
std::vector<long long> entradas_de(ParticionFat& p, long long nivel, std::string_view padre,
                                   TextoMenu& m) {
  std::vector<long long> entradas;
  entradas.reserve(
      static_cast<std::size_t>(std::clamp<long long>(p.boot.numero(Boot::tablas_usadas), 0, 4096)));
  const TextoBuscado de_padre(Tabla::padre, padre);
  recorrer_tabla(p, [&](long long k, const VistaTabla& t) {
    if (!de_padre.en(t.bytes) || leer_numero_campo(t.bytes, Tabla::nivel) != nivel) return true;
    entradas.push_back(k);
    m.opcion(static_cast<long long>(entradas.size()), vista_campo(t.bytes, Tabla::nombre));
    return true;
  });
  return entradas;
}

// Table record k (one the showing just listed, so still held where it was read).
Tabla registro_tabla(ParticionFat& p, long long k) {
  std::span<const unsigned char> r = lector_tabla(p).registro(k);
  Tabla t;
  std::copy(r.begin(), r.end(), t.bytes.begin());
  return t;
}

// Every folder's entries, read in one pass over the table, for the walks below a view.
struct Hijo {
  std::string nombre;
  bool carpeta;  // a folder's primer_bloque is -1
};
struct Arbol {
  std::map<std::pair<long long, std::string>, std::vector<Hijo>> hijos;
  long long entradas = 0;  // used table records
};

Arbol leer_arbol(DiscoAbierto& abierto) {
  Arbol arbol;
  ParticionFat p = abrir_particion_fat(abierto, Lado::kActiva);
  recorrer_tabla(p, [&](long long, const Tabla& t) {
    arbol.hijos[{t.numero(Tabla::nivel), t.texto(Tabla::padre)}].push_back(
        {t.texto(Tabla::nombre), es_carpeta(t)});
    ++arbol.entradas;
    return true;
  });
  return arbol;
}

// One walk below a view. Depth grows by one at each step and a `nivel` holds at most
// 999, so a walk ends; on a sound table it also meets every record at most once. Two
// folders of one name at one depth share their entries, and a chain of such pairs would
// make the walk grow without bound: meeting more entries than the table holds is damage.
class Recorrido {
 public:
  explicit Recorrido(const Arbol& arbol) : arbol_(arbol) {}

  template <class Visita>
  void bajar(const std::string& ruta, long long nivel, const std::string& padre, Visita&& visita) {
    auto it = arbol_.hijos.find({nivel, padre});
    if (it == arbol_.hijos.end()) return;
    for (const Hijo& h : it->second) {
      if (++vistas_ > arbol_.entradas) {
        throw DiscoDanado("carpetas FAT de un mismo nombre en un mismo nivel");
      }
      visita(ruta, h);
      if (h.carpeta) bajar(ruta + h.nombre + "/", nivel + 1, h.nombre, visita);
    }
  }

 private:
  const Arbol& arbol_;
  long long vistas_ = 0;
};

void listar(Consola& c, const Arbol& arbol, const std::string& ruta, long long nivel,
            const std::string& padre) {
  Recorrido(arbol).bajar(ruta, nivel, padre,
                         [&](const std::string& r, const Hijo& h) { c.linea(r + h.nombre); });
}

void buscar(Consola& c, const Arbol& arbol, const std::string& ruta, long long nivel,
            const std::string& padre, std::string_view nombre, int tipo) {
  Recorrido(arbol).bajar(ruta, nivel, padre, [&](const std::string& r, const Hijo& h) {
    if (h.nombre == nombre && h.carpeta == (tipo == 1)) c.linea(r + h.nombre);
  });
}

struct Vista {
  const std::string& ruta;
  long long nivel;
  long long primer_bloque;
  const std::string& padre;
  long long inodo_espejo;
  const Disco& disco;
};

// The mirror's place is the EXT3 mirror folder's entry of the same name (and kind), not
// the one at the same position: the two partitions list a folder in different orders
// once a freed FAT record has been reused.
std::optional<long long> par_en_espejo(DiscoAbierto& abierto, const Vista& v,
                                       const std::string& nombre, bool carpeta) {
  if (v.inodo_espejo == kInodoSinEspejo) return std::nullopt;
  // As PasosEnCarpeta::buscar, with the folder's lines scanned where they lie; the pair's
  // kind is read on the same opening.
  ParticionExt3 p(abierto, Lado::kEspejo);
  Inodo carpeta_espejo = p.inodo(v.inodo_espejo);
  if (!carpeta_espejo.es(Inodo::i_tipo, "dir") || es_punto(nombre)) return std::nullopt;
  std::string texto = texto_de(p, carpeta_espejo);
  std::optional<long long> inodo;
  long long k = 0;
  cada_linea(texto, [&](const LineaCarpeta& l) {
    if (++k < 3 || l.nombre != nombre) return true;
    inodo = leer_numero_campo(l);
    p.layout().comprobar_inodo(*inodo);
    return false;
  });
  if (!inodo) return std::nullopt;
  if (p.inodo(*inodo).es(Inodo::i_tipo, "dir") != carpeta) return std::nullopt;
  return inodo;
}

void entrar(Contexto& ctx, DiscoAbierto& abierto, const Vista& v, const Tabla& entrada) {
  std::string nombre = entrada.texto(Tabla::nombre);
  bool carpeta = entrada.es(Tabla::tipo, "dir");
  long long primer_bloque = entrada.numero(Tabla::primer_bloque);
  if (carpeta != (primer_bloque == -1)) {
    throw DiscoDanado("entrada FAT de tipo y primer bloque incompatibles: " + nombre);
  }
  std::string ruta = v.ruta + nombre + (carpeta ? "/" : "");
  std::optional<long long> espejo = par_en_espejo(abierto, v, nombre, carpeta);
  if (!espejo) ctx.consola.linea("¡Alerta RAID!\nLa entrada no existe en la particion espejo");
  FATnavegador(ctx, ruta, v.nivel + 1, primer_bloque, nombre, espejo.value_or(kInodoSinEspejo),
               v.disco);
}

// A choice made in a folder view: the view and the showing's open disk.
struct Eleccion {
  const Vista& v;
  DiscoAbierto& abierto;
};

// What the folder view's options do on this file system.
struct AccionesFat {
  using Vista = Eleccion;

  static void crear_carpeta(Contexto& ctx, const Eleccion& e) { crear(ctx, e.v, "dir"); }
  static void crear_archivo(Contexto& ctx, const Eleccion& e) { crear(ctx, e.v, "file"); }
  static void eliminar_carpeta(Contexto& ctx, const Eleccion& e) { eliminar(ctx, e.v, "dir"); }
  static void eliminar_archivo(Contexto& ctx, const Eleccion& e) { eliminar(ctx, e.v, "file"); }
  static void renombrar(Contexto& ctx, const Eleccion& e) {
    FATrenombrar_data(ctx, e.v.nivel, e.v.padre, e.v.inodo_espejo, e.v.ruta, e.v.disco);
  }
  static void listar(Contexto& ctx, const Eleccion& e) {
    dialogo_listar(ctx.consola, [&] {
      FATlistar_recursivo(ctx, e.abierto, e.v.ruta, e.v.nivel, e.v.primer_bloque, e.v.padre);
    });
  }
  static void buscar_carpeta(Contexto& ctx, const Eleccion& e) { buscar(ctx, e, 1); }
  static void buscar_archivo(Contexto& ctx, const Eleccion& e) { buscar(ctx, e, 0); }

 private:
  static void crear(Contexto& ctx, const tovarn::Vista& v, const char* tipo) {
    FATcrear_data(ctx, tipo, v.nivel, v.padre, v.inodo_espejo, v.ruta, v.disco);
  }
  static void eliminar(Contexto& ctx, const tovarn::Vista& v, const char* tipo) {
    FATeliminar_data(ctx, tipo, v.nivel, v.padre, v.inodo_espejo, v.ruta, v.disco);
  }
  static void buscar(Contexto& ctx, const Eleccion& e, int tipo) {
    dialogo_buscar(ctx.consola, tipo, [&](const std::string& palabra) {
      FATbuscar_carpeta_folder(ctx, e.abierto, e.v.ruta, e.v.nivel, e.v.primer_bloque, e.v.padre,
                               palabra, tipo);
    });
  }
};

// The folder view's options, after its entry lines: the shared ones, then this
// navigator's own.
constexpr std::array<OpcionCarpeta<Eleccion>, 1> kPropias{{
    {8, "Mas", "Regresar ", nullptr},
}};
constexpr auto kOpciones = unir_opciones(opciones_comunes<AccionesFat>(), kPropias);
static_assert(opciones_en_orden(kOpciones));

// One showing of a folder; false when the user leaves it.
bool vista_carpeta(Contexto& ctx, DiscoAbierto& abierto, const Vista& v) {
  Consola& c = ctx.consola;
  c.linea("Opciones:");
  // The partition stays open until the choice is made, so that entering an entry reads
  // nothing again; it is closed before any action, all of which open their own.
  std::optional<ParticionFat> p(abrir_particion_fat(abierto, Lado::kActiva));
  TextoMenu m;
  std::vector<long long> entradas = entradas_de(*p, v.nivel, v.padre, m);
  int f = static_cast<int>(entradas.size()) + 1;
  anadir_opciones(m, f, kOpciones);
  m.imprimir(c);
  int opcion = c.leer_opcion(ultima_opcion(f, kOpciones));
  if (opcion < f) {
    Tabla entrada = registro_tabla(*p, entradas[static_cast<std::size_t>(opcion - 1)]);
    p.reset();
    entrar(ctx, abierto, v, entrada);
    return true;
  }
  p.reset();

  return elegir_opcion(ctx, Eleccion{v, abierto}, f, opcion, kOpciones);
}

void vista_archivo(Contexto& ctx, DiscoAbierto& abierto, const Vista& v) {
  if (vista_de_archivo(ctx.consola, FATloaddata(abierto, Lado::kActiva, v.primer_bloque))) {
    FATeditar_data(ctx, v.nivel, v.padre, v.inodo_espejo, v.primer_bloque, v.ruta, v.disco);
  }
}

}  // namespace

void FATnavegador(Contexto& ctx, const std::string& ruta, long long nivel, long long primer_bloque,
                  const std::string& padre, long long inodo_espejo, const Disco& disco) {
  Vista v{ruta, nivel, primer_bloque, padre, inodo_espejo, disco};
  for (;;) {
    // One showing and its action use one open image.
    DiscoAbierto abierto = abrir_disco(ctx, disco);
    ctx.consola.linea("\nSistema de archivos FAT");
    ctx.consola.linea(ruta);
    if (primer_bloque != -1) {
      vista_archivo(ctx, abierto, v);
      return;
    }
    if (!vista_carpeta(ctx, abierto, v)) return;
  }
}

void FATlistar_recursivo(Contexto& ctx, DiscoAbierto& abierto, std::string_view ruta,
                         long long nivel, long long primer_bloque, std::string_view padre) {
  if (primer_bloque != -1) return;
  listar(ctx.consola, leer_arbol(abierto), std::string(ruta), nivel, std::string(padre));
}

void FATbuscar_carpeta_folder(Contexto& ctx, DiscoAbierto& abierto, std::string_view ruta,
                              long long nivel, long long primer_bloque, std::string_view padre,
                              std::string_view nombre, int tipo) {
  if (primer_bloque != -1) return;
  buscar(ctx.consola, leer_arbol(abierto), std::string(ruta), nivel, std::string(padre), nombre,
         tipo);
}

}  // namespace tovarn
