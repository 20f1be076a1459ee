// FAT entry operations on one folder: pick, check a name, create, delete, rename.
#include "fat/entradas.h"

#include "bitacora/bitacora.h"
#include "fat/busqueda.h"
#include "fat/cadena.h"
#include "fat/eliminacion.h"
#include "fat/pasos.h"
#include "menus/ayudas.h"

namespace tovarn {

using namespace fat_interno;  // the partition reader and chain helpers of this directory

namespace {

// The free table record a creation takes: the boot's `siguiente_tabla_libre`, which
// must name a free record of the table.
long long tabla_a_tomar(ParticionFat& p, LectorRegion& tablas) {
  long long k = leer_numero_campo(p.boot.bytes, Boot::siguiente_tabla_libre);
  if (k == 0) throw DiscoDanado("no hay registros de tabla libres");
  p.l.comprobar_tabla(k);
  if (!es_libre(tablas.registro(k))) {
    throw DiscoDanado("la tabla siguiente libre esta en uso: " + std::to_string(k));
  }
  return k;
}

Tabla nueva_entrada(Contexto& ctx, std::string_view nombre, std::string_view tipo,
                    std::string_view padre, long long primer_bloque, long long nivel) {
  settime(ctx);
  Tabla t;
  t.poner(Tabla::estado, "1");
  t.poner(Tabla::nombre, nombre);
  t.poner(Tabla::tipo, tipo);
  t.poner(Tabla::padre, padre);
  t.poner(Tabla::primer_bloque, primer_bloque);
  t.poner(Tabla::nivel, nivel);
  t.poner(Tabla::fecha_creacion, ctx.g.fecha);
  t.poner(Tabla::fecha_modificacion, ctx.g.fecha);
  return t;
}

// Counts record k as taken and names the lowest other free record as the next one.
void tomar_tabla(ParticionFat& p, LectorRegion& tablas, long long k) {
  std::vector<long long> libre = primeros_libres(
      tablas, Cambios{{}, {k}}, 1, leer_numero_campo(p.boot.bytes, Boot::tablas_usadas));
  p.boot.poner(Boot::tablas_libres, leer_numero_campo(p.boot.bytes, Boot::tablas_libres) - 1);
  p.boot.poner(Boot::tablas_usadas, leer_numero_campo(p.boot.bytes, Boot::tablas_usadas) + 1);
  p.boot.poner(Boot::siguiente_tabla_libre, libre.empty() ? 0 : libre.front());
}

struct Hallazgo {
  std::optional<EntradaFat> entrada;  // the entry of the wanted kind
  bool nombre_visto = false;          // some entry of that name was met
};

// Scans folder (nivel, padre) for `nombre` until an entry of the wanted kind; each one
// of the other kind met before prints `otro_tipo` on the active partition.
Hallazgo buscar_tipo(Contexto& ctx, ParticionFat& p, long long nivel, std::string_view padre,
                     std::string_view nombre, bool carpeta, int selector,
                     std::string_view otro_tipo) {
  Hallazgo h;
  const EnCarpeta buscada(nivel, padre, nombre);
  recorrer_tabla(p, [&](long long k, const VistaTabla& t) {
    if (!buscada(t.bytes)) return true;
    h.nombre_visto = true;
    if (es_carpeta(t) == carpeta) {
      h.entrada = EntradaFat{k, t.copia()};
      return false;
    }
    if (selector != 0) ctx.consola.linea(otro_tipo);
    return true;
  });
  return h;
}

std::string operacion(std::string_view nombre, int selector) {
  return (selector != 0 ? "" : "COPIA:") + std::string(nombre);
}

}  // namespace

Tabla FATget_tabla_from_seleccion(Contexto& ctx, int posicion, long long nivel,
                                  std::string_view padre, int selector, const Disco& disco) {
  ParticionFat p = abrir_particion_fat(ctx, selector, disco);
  Tabla hallada;
  int vistas = 0;
  recorrer_tabla(p, [&](long long, const VistaTabla& t) {
    if (!es_de_carpeta(t, nivel, padre) || ++vistas != posicion) return true;
    hallada = t.copia();
    return false;
  });
  return hallada;
}

int FATrepetido_carpeta_folder(Contexto& ctx, long long nivel, std::string_view padre,
                               std::string_view nombre, const Disco& disco) {
  bool carpeta_en_nivel = false;
  return FATrepetido_carpeta_folder(ctx, nivel, padre, nombre, disco, carpeta_en_nivel);
}

int FATrepetido_carpeta_folder(Contexto& ctx, long long nivel, std::string_view padre,
                               std::string_view nombre, const Disco& disco,
                               bool& carpeta_en_nivel) {
  return PasosFat(ctx, 1, disco).repetido(nivel, padre, nombre, carpeta_en_nivel);
}

int PasosFat::repetido(long long nivel, std::string_view padre, std::string_view nombre,
                       bool& carpeta_en_nivel) {
  Contexto& ctx = ctx_;
  constexpr const char* kEnUso = "*********\nEl nombre ya esta en uso!\n*********";
  int repetido = 0;
  carpeta_en_nivel = false;
  if (nombre == "." || nombre == "..") {
    ctx.consola.linea(kEnUso);
    repetido = 1;
  } else {
    ParticionFat& p = particion();
    const TextoBuscado buscado(Tabla::nombre, nombre);
    recorrer_tabla(p, [&](long long, const VistaTabla& t) {
      if (!buscado.en(t.bytes)) return true;
      if (t.numero(Tabla::nivel) == nivel && es_carpeta(t)) carpeta_en_nivel = true;
      if (es_de_carpeta(t, nivel, padre)) {
        repetido = 1;
        ctx.consola.linea(kEnUso);
      }
      return true;
    });
  }
  if (repetido == 1) {
    ctx.consola.linea("Enter para continuar");
    ctx.consola.esperar_tecla();
  }
  return repetido;
}

void FAT_crear_carpeta(Contexto& ctx, std::string_view nombre, long long nivel,
                       std::string_view padre, int selector, const Disco& disco) {
  PasosFat(ctx, selector, disco).crear_carpeta(nombre, nivel, padre);
}

void PasosFat::crear_carpeta(std::string_view nombre, long long nivel, std::string_view padre) {
  ParticionFat& p = para_cambiar();
  LectorRegion tablas = lector_tabla(p);
  long long k = tabla_a_tomar(p, tablas);
  Tabla t = nueva_entrada(ctx_, nombre, "dir", padre, -1, nivel);
  tomar_tabla(p, tablas, k);
  escribir_tablas(p, {{k, t}});
  guardar_boot(p);
}

void FAT_crear_archivo(Contexto& ctx, std::string_view nombre, std::string_view contenido,
                       long long nivel, std::string_view padre, int selector, const Disco& disco) {
  PasosFat(ctx, selector, disco).crear_archivo(nombre, contenido, nivel, padre);
}

void PasosFat::crear_archivo(std::string_view nombre, std::string_view contenido, long long nivel,
                             std::string_view padre) {
  ParticionFat& p = para_cambiar();
  LectorRegion tablas = lector_tabla(p);
  long long k = tabla_a_tomar(p, tablas);
  long long b = leer_numero_campo(p.boot.bytes, Boot::siguiente_bloque_libre);
  if (b == 0) throw DiscoDanado("no hay bloques de datos libres");
  Tabla t = nueva_entrada(ctx_, nombre, "file", padre, b, nivel);
  tomar_tabla(p, tablas, k);
  // The content goes first: it checks that the data region can hold it before any write.
  escribir_contenido(p, contenido, b, {});
  escribir_tablas(p, {{k, t}});
  guardar_boot(p);
}

// Deletes the folder (or file) `nombre` of folder (nivel, padre): finds it, plans the
// release (every check), journals it, then writes it and prints the notices.
void PasosFat::eliminar(std::string_view nombre, long long nivel, std::string_view padre,
                        bool carpeta, std::string_view ruta) {
  Contexto& ctx = ctx_;
  const int selector = selector_;
  ParticionFat& p = particion();
  Hallazgo h = buscar_tipo(
      ctx, p, nivel, padre, nombre, carpeta, selector,
      carpeta ? "La seleccion es un archivo, ERROR!" : "La seleccion es una carpeta, ERROR!");
  if (!h.entrada) {
    if (!h.nombre_visto && selector != 0) {
      ctx.consola.linea(carpeta ? "Directorio no existe" : "Archivo no existe");
    }
    return;
  }
  comprobar_contadores(p);
  std::string path = std::string(nombre) + (carpeta ? "/" : "");
  PlanBorrado plan = planear_borrado(p, path, nivel + 1, h.entrada->numero, nombre);
  registrar_por_selector(
      ctx, selector, disco_, operacion(carpeta ? "Eliminar carpeta" : "Eliminar archivo", selector),
      carpeta ? 1 : 0, ruta, (carpeta ? "Carpeta eliminada: " : "Archivo eliminado: ") + path);
  p.boot = p.img.leer_registro<Boot>(p.l.inicio);  // the journal has counted its record
  aplicar_borrado(p, plan);
  if (selector == 0) return;
  avisar_borrado(ctx, plan);
  ctx.consola.linea(carpeta ? "Se elimino la carpeta correctamente"
                            : "Se elimino el archivo correctamente");
}

void FAT_eliminar_carpeta(Contexto& ctx, std::string_view nombre, long long nivel,
                          std::string_view padre, int selector, std::string_view ruta,
                          const Disco& disco) {
  PasosFat(ctx, selector, disco).eliminar(nombre, nivel, padre, true, ruta);
}

void FAT_eliminar_archivo(Contexto& ctx, std::string_view nombre, long long nivel,
                          std::string_view padre, int selector, std::string_view ruta,
                          const Disco& disco) {
  PasosFat(ctx, selector, disco).eliminar(nombre, nivel, padre, false, ruta);
}

void FAT_renombrar_archivo(Contexto& ctx, std::string_view nombre, std::string_view nuevo,
                           long long nivel, std::string_view padre, int selector,
                           std::string_view ruta, const Disco& disco) {
  PasosFat(ctx, selector, disco).renombrar(nombre, nuevo, nivel, padre, ruta);
}

void PasosFat::renombrar(std::string_view nombre, std::string_view nuevo, long long nivel,
                         std::string_view padre, std::string_view ruta) {
  Contexto& ctx = ctx_;
  const int selector = selector_;
  ParticionFat& p = particion();
  Hallazgo h = buscar_tipo(ctx, p, nivel, padre, nombre, false, selector,
                           "La seleccion es una carpeta, ERROR!");
  if (!h.entrada) {
    if (!h.nombre_visto && selector != 0) ctx.consola.linea("Archivo no existe");
    return;
  }
  h.entrada->tabla.poner(Tabla::nombre, nuevo);
  escribir_tablas(p, {{h.entrada->numero, h.entrada->tabla}});
  registrar_por_selector(ctx, selector, disco_, operacion("Renombrar archivo", selector), 0, ruta,
                         "nuevo nombre: " + std::string(nuevo));
  if (selector != 0) ctx.consola.linea("Se renombro el archivo correctamente");
}

}  // namespace tovarn
