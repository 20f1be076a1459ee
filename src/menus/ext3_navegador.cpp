// The EXT3 navigator: one folder or file of the active EXT3 partition at a time, with
// the place in the FAT mirror that matches it (its entries' depth, the name they are
// filed under, and a file's first data record).
#include "menus/ext3_navegador.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "espejo/espejo.h"
#include "ext3/almacen.h"
#include "ext3/cadena.h"
#include "ext3/lineas.h"
#include "ext3/particion.h"
#include "ext3/recorridos.h"
#include "fat/pasos.h"
#include "imagen/errores.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"
#include "menus/cambios.h"
#include "menus/ext3_menu_carpeta.h"
#include "menus/ext3_mostrar.h"
#include "menus/menu_navegador.h"

namespace tovarn {

namespace {

// The entry picked from a folder's line: its inode and its name.
struct Seleccion {
  Inodo inodo;
  std::string nombre;
};

// A path a walk found, as its own line.
RutaHallada en_linea(Consola& c) {
  return [&c](std::string_view ruta) { c.linea(ruta); };
}

struct Vista {
  const std::string& ruta;
  long long inodo;
  long long nivel;
  long long primer_bloque;
  const std::string& padre;
  const Disco& disco;
};

// Enters the entry picked. The mirror's place is the FAT entry of the same name in the
// mirror folder, not the one at the same position: the two partitions list a folder in
// different orders once a freed FAT record has been reused.
void entrar(Contexto& ctx, DiscoAbierto& abierto, const Vista& v, const Seleccion& s) {
  long long hijo = s.inodo.numero(Inodo::id);
  if (hijo == v.inodo) return;
  bool es_carpeta = s.inodo.es(Inodo::i_tipo, "dir");
  std::string ruta = v.ruta + s.nombre + (es_carpeta ? "/" : "");

  std::optional<Tabla> espejo;
  if (v.padre != kPadreSinEspejo) {
    espejo = PasosFat(abierto, Lado::kEspejo).buscar_entrada(v.nivel, v.padre, s.nombre);
  }
  // An entry of the other kind is no match: its place would lead the copies astray.
  if (espejo && espejo->es(Tabla::tipo, "dir") != es_carpeta) espejo.reset();
  if (!espejo) {
    ctx.consola.linea("¡Alerta RAID!\nLa entrada no existe en la particion espejo");
    EXT3navegador(ctx, ruta, hijo, v.nivel + 1, -1, std::string(kPadreSinEspejo), v.disco);
    return;
  }
  EXT3navegador(ctx, ruta, hijo, v.nivel + 1, espejo->numero(Tabla::primer_bloque),
                espejo->texto(Tabla::nombre), v.disco);
}

// A choice made in a folder view: the view and the showing's open disk.
struct Eleccion {
  const Vista& v;
  DiscoAbierto& abierto;
};

// What the folder view's options do on this file system.
struct AccionesExt3 {
  using Vista = Eleccion;

  static void crear_carpeta(Contexto& ctx, const Eleccion& e) { crear(ctx, e.v, "dir"); }
  static void crear_archivo(Contexto& ctx, const Eleccion& e) { crear(ctx, e.v, "file"); }
  static void eliminar_carpeta(Contexto& ctx, const Eleccion& e) { eliminar(ctx, e.v, "dir"); }
  static void eliminar_archivo(Contexto& ctx, const Eleccion& e) { eliminar(ctx, e.v, "file"); }
  static void renombrar(Contexto& ctx, const Eleccion& e) {
    EXT3renombrar_data(ctx, e.v.inodo, e.v.nivel, e.v.padre, e.v.ruta, e.v.disco);
  }
  static void listar(Contexto& ctx, const Eleccion& e) {
    dialogo_listar(ctx.consola, [&] {
      ParticionExt3 activa(e.abierto, Lado::kActiva);
      EXT3listar_recursivo(activa, e.v.ruta, e.v.inodo, en_linea(ctx.consola));
    });
  }
  static void buscar_carpeta(Contexto& ctx, const Eleccion& e) { buscar(ctx, e, 1); }
  static void buscar_archivo(Contexto& ctx, const Eleccion& e) { buscar(ctx, e, 0); }

  static void rutas_inodos_bloques(Contexto& ctx, const Eleccion& e) {
    Consola& c = ctx.consola;
    c.linea("\n::::::Rutas inodos bloques::::::\n");
    c.linea("Ingrese ruta:");
    std::string path = c.leer_palabra();
    c.linea("Analizando...\n::::::::::\n");
    ParticionExt3 activa(e.abierto, Lado::kActiva);
    const VisorRuta visor{visor_en_consola(c), [&c](std::string_view ruta) {
                            c.linea("::::Encontrado!");
                            c.linea(ruta);
                          }};
    EXT3ruta_inodos_bloques(activa, e.v.ruta, e.v.inodo, path, visor);
    c.linea("\n::::::::::\n...finalizado");
  }

  static void mostrar_bloque(Contexto& ctx, const Eleccion& e) {
    Consola& c = ctx.consola;
    c.linea("\n::::::Mostrar bloque segun id::::::\n");
    c.linea("Ingrese id del bloque:");
    int numero = c.leer_numero();
    while (numero < 1) {
      c.linea("Ingrese un numero valido");
      numero = c.leer_numero();
    }
    c.linea("Analizando...\n::::::::::\n");
    ParticionExt3 p(e.abierto, Lado::kActiva);
    Bloque b = EXT3obtener_bloque(p, numero);
    EXT3_bloque_mostrar_informacion(c, numero, b);
    c.linea("\n::::::::::\n...finalizado");
  }

 private:
  static void crear(Contexto& ctx, const tovarn::Vista& v, const char* tipo) {
    EXT3crear_data(ctx, tipo, v.inodo, v.nivel, v.padre, v.ruta, v.disco);
  }
  static void eliminar(Contexto& ctx, const tovarn::Vista& v, const char* tipo) {
    EXT3eliminar_data(ctx, tipo, v.inodo, v.nivel, v.padre, v.ruta, v.disco);
  }
  static void buscar(Contexto& ctx, const Eleccion& e, int tipo) {
    dialogo_buscar(ctx.consola, tipo, [&](const std::string& palabra) {
      ParticionExt3 p(e.abierto, Lado::kActiva);
      EXT3buscar_carpeta_folder(p, e.v.ruta, e.v.inodo, palabra, tipo, 1, en_linea(ctx.consola));
    });
  }
};

// The folder view's options, after its entry lines: the shared ones, then this
// navigator's own.
constexpr std::array<OpcionCarpeta<Eleccion>, 3> kPropias{{
    {8, "Funciones especiales", "Rutas inodos y bloques de archivos y carpetas",
     AccionesExt3::rutas_inodos_bloques},
    {9, "", "Mostrar bloque segun id", AccionesExt3::mostrar_bloque},
    {10, "Mas", "Regresar ", nullptr},
}};
constexpr auto kOpciones = unir_opciones(opciones_comunes<AccionesExt3>(), kPropias);
static_assert(opciones_en_orden(kOpciones));

// The entry lines a navigator showed last, with the content they were written from. Most
// showings find the folder as it was (a file made in a subfolder leaves this one alone):
// the same content shows the same lines, which are then not written again.
class MenuMostrado {
 public:
  const MenuDeCarpeta& para(std::string contenido) {
    if (!menu_ || contenido != contenido_) {
      menu_.reset();
      contenido_ = std::move(contenido);
      menu_.emplace(contenido_);  // its lines point into contenido_, which stays put
    }
    return *menu_;
  }

 private:
  std::string contenido_;
  std::optional<MenuDeCarpeta> menu_;
};

// One showing of a folder, the partition `p` opened for it; false when the user leaves
// it.
bool vista_carpeta(Contexto& ctx, DiscoAbierto& abierto, const Vista& v, const Inodo& carpeta,
                   std::optional<ParticionExt3>& p, MenuMostrado& mostrado) {
  Consola& c = ctx.consola;
  c.linea("Opciones:");
  // The partition stays open until the choice is made, so that entering an entry reads
  // no content again; it is closed before any action, all of which open their own.
  const MenuDeCarpeta& entradas = mostrado.para(texto_de(*p, carpeta));
  const std::vector<LineaCarpeta>& lineas = entradas.lineas();
  if (lineas.size() < 2) throw DiscoDanado("carpeta sin las lineas . y ..");
  int f = static_cast<int>(lineas.size()) + 1;
  TextoMenu m;
  anadir_opciones(m, f, kOpciones);
  c.escribir(entradas.texto());
  m.imprimir(c);
  int opcion = c.leer_opcion(ultima_opcion(f, kOpciones));
  if (opcion > 2 && opcion < f) {
    const LineaCarpeta& l = lineas[static_cast<std::size_t>(opcion - 1)];
    Seleccion s{p->inodo(leer_numero_campo(l)), std::string(l.nombre)};
    p.reset();
    entrar(ctx, abierto, v, s);
    return true;
  }
  p.reset();

  if (opcion <= 2) {
    c.linea("¡Alerta RAID!\nDireccion no compatible con sistema FAT");
    return true;
  }
  return elegir_opcion(ctx, Eleccion{v, abierto}, f, opcion, kOpciones);
}

void vista_archivo(Contexto& ctx, const Vista& v, const Inodo& archivo,
                   std::optional<ParticionExt3>& p) {
  std::string contenido = texto_de(*p, archivo);
  p.reset();
  if (vista_de_archivo(ctx.consola, contenido)) {
    EXT3editar_data(ctx, v.inodo, v.nivel, v.padre, v.primer_bloque, v.ruta, v.disco);
  }
}

}  // namespace

void EXT3navegador(Contexto& ctx, const std::string& ruta, long long inodo, long long nivel,
                   long long primer_bloque, const std::string& padre, const Disco& disco) {
  Vista v{ruta, inodo, nivel, primer_bloque, padre, disco};
  MenuMostrado mostrado;
  for (;;) {
    // One showing and its action use one open image; the showing itself reads through
    // one partition, closed before the action.
    DiscoAbierto abierto = abrir_disco(ctx, disco);
    std::optional<ParticionExt3> p(std::in_place, abierto, Lado::kActiva);
    settime(ctx);
    Inodo actual = marcar_acceso(*p, inodo, ctx.g.fecha);
    ctx.consola.linea("\nSistema de archivos EXT3");
    ctx.consola.linea(ruta);
    if (!actual.es(Inodo::i_tipo, "dir")) {
      vista_archivo(ctx, v, actual, p);
      return;
    }
    if (!vista_carpeta(ctx, abierto, v, actual, p, mostrado)) return;
  }
}

}  // namespace tovarn
