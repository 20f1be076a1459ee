// FAT entry operations on one folder: check a name, create, delete, rename.
#include "fat/busqueda.h"
#include "fat/cadena.h"
#include "fat/eliminacion.h"
#include "fat/pasos.h"
#include "imagen/errores.h"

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

Tabla nueva_entrada(std::string_view nombre, std::string_view tipo, std::string_view padre,
                    long long primer_bloque, long long nivel, std::string_view fecha) {
  Tabla t;
  t.poner(Tabla::estado, "1");
  t.poner(Tabla::nombre, nombre);
  t.poner(Tabla::tipo, tipo);
  t.poner(Tabla::padre, padre);
  t.poner(Tabla::primer_bloque, primer_bloque);
  t.poner(Tabla::nivel, nivel);
  t.poner(Tabla::fecha_creacion, fecha);
  t.poner(Tabla::fecha_modificacion, fecha);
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
// of the other kind met before hands kOtroTipo to `avisar` on the active partition.
Hallazgo buscar_tipo(ParticionFat& p, Lado lado, long long nivel, std::string_view padre,
                     std::string_view nombre, bool carpeta, const AvisosFat& avisar) {
  Hallazgo h;
  const EnCarpeta buscada(nivel, padre, nombre);
  recorrer_tabla(p, [&](long long k, const VistaTabla& t) {
    if (!buscada(t.bytes)) return true;
    h.nombre_visto = true;
    if (es_carpeta(t) == carpeta) {
      h.entrada = EntradaFat{k, t.copia()};
      return false;
    }
    if (lado == Lado::kActiva) avisar({AvisoFat::Tipo::kOtroTipo, carpeta});
    return true;
  });
  return h;
}

}  // namespace

int PasosFat::repetido(long long nivel, std::string_view padre, std::string_view nombre,
                       bool& carpeta_en_nivel, const AvisosFat& avisar) {
  int repetido = 0;
  carpeta_en_nivel = false;
  if (nombre == "." || nombre == "..") {
    avisar({AvisoFat::Tipo::kEnUso});
    repetido = 1;
  } else {
    ParticionFat& p = particion();
    const TextoBuscado buscado(Tabla::nombre, nombre);
    recorrer_tabla(p, [&](long long, const VistaTabla& t) {
      if (!buscado.en(t.bytes)) return true;
      if (t.numero(Tabla::nivel) == nivel && es_carpeta(t)) carpeta_en_nivel = true;
      if (es_de_carpeta(t, nivel, padre)) {
        repetido = 1;
        avisar({AvisoFat::Tipo::kEnUso});
      }
      return true;
    });
  }
  return repetido;
}

void PasosFat::crear_carpeta(std::string_view nombre, long long nivel, std::string_view padre,
                             std::string_view fecha) {
  ParticionFat& p = para_cambiar();
  LectorRegion tablas = lector_tabla(p);
  long long k = tabla_a_tomar(p, tablas);
  Tabla t = nueva_entrada(nombre, "dir", padre, -1, nivel, fecha);
  tomar_tabla(p, tablas, k);
  escribir_tablas(p, {{k, t}});
  guardar_boot(p);
}

void PasosFat::crear_archivo(std::string_view nombre, std::string_view contenido, long long nivel,
                             std::string_view padre, std::string_view fecha) {
  ParticionFat& p = para_cambiar();
  LectorRegion tablas = lector_tabla(p);
  long long k = tabla_a_tomar(p, tablas);
  long long b = leer_numero_campo(p.boot.bytes, Boot::siguiente_bloque_libre);
  if (b == 0) throw DiscoDanado("no hay bloques de datos libres");
  Tabla t = nueva_entrada(nombre, "file", padre, b, nivel, fecha);
  tomar_tabla(p, tablas, k);
  // The content goes first: it checks that the data region can hold it before any write.
  escribir_contenido(p, contenido, b, {});
  escribir_tablas(p, {{k, t}});
  guardar_boot(p);
}

std::optional<EliminacionFat> PasosFat::planear_eliminar(std::string_view nombre, long long nivel,
                                                         std::string_view padre, bool carpeta,
                                                         const AvisosFat& avisar) {
  ParticionFat& p = particion();
  Hallazgo h = buscar_tipo(p, lado_, nivel, padre, nombre, carpeta, avisar);
  if (!h.entrada) {
    if (!h.nombre_visto && lado_ == Lado::kActiva) avisar({AvisoFat::Tipo::kNoExiste, carpeta});
    return std::nullopt;
  }
  comprobar_contadores(p);
  std::string path = std::string(nombre) + (carpeta ? "/" : "");
  PlanBorrado plan = planear_borrado(p, path, nivel + 1, h.entrada->numero, nombre);
  return EliminacionFat{std::move(plan), std::move(path)};
}

void PasosFat::eliminar(const EliminacionFat& eliminacion, const AvisosFat& avisar) {
  ParticionFat& p = particion();
  p.boot = p.img.leer_registro<Boot>(p.l.inicio);  // the journal may have counted a record
  aplicar_borrado(p, eliminacion.plan);
  if (lado_ != Lado::kActiva) return;
  for (const std::string& ruta : eliminacion.plan.rutas) {
    avisar({AvisoFat::Tipo::kLiberado, ruta});
  }
}

std::optional<RenombreFat> PasosFat::planear_renombre(std::string_view nombre, long long nivel,
                                                      std::string_view padre,
                                                      const AvisosFat& avisar) {
  ParticionFat& p = particion();
  Hallazgo h = buscar_tipo(p, lado_, nivel, padre, nombre, false, avisar);
  if (!h.entrada) {
    if (!h.nombre_visto && lado_ == Lado::kActiva) avisar({AvisoFat::Tipo::kNoExiste, false});
    return std::nullopt;
  }
  return RenombreFat{h.entrada->numero, std::move(h.entrada->tabla)};
}

void PasosFat::renombrar(const RenombreFat& renombre, std::string_view nuevo) {
  Tabla t = renombre.tabla;
  t.poner(Tabla::nombre, nuevo);
  escribir_tablas(particion(), {{renombre.numero, t}});
}

}  // namespace tovarn
