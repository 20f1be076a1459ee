// EXT3 steps for tests, each one user action.
#include "support/ext3_acciones.h"

#include "espejo/ext3_lado.h"
#include "ext3/almacen.h"
#include "ext3/cadena.h"
#include "ext3/cambio.h"
#include "ext3/escritura.h"
#include "ext3/guardado.h"
#include "ext3/liberacion.h"
#include "ext3/pasos.h"
#include "ext3/recorridos.h"
#include "menus/dialogos_cambio.h"
#include "menus/ext3_mostrar.h"

namespace tovarn::prueba {

using cambios::fecha_ahora;

// Wraps single EXT3 operations so that a test can run each one in a single call. Each helper opens
// the disk by the name in its record, builds a ParticionExt3 or a PasosEnCarpeta for one side on
// top of it, and performs the step. Nothing is kept between calls except what is in the disk and
// the Contexto, so a later helper sees earlier changes only by opening the disk again. The opened
// disk is declared first and therefore destroyed last, after whatever was built on it.
DiscoAbierto abrir_disco_prueba(Contexto& ctx, const Disco& disco) {
  return DiscoAbierto(ctx.entorno, disco.texto(Disco::nombre));
}

// Takes an inode number, not a path; ext3_buscar can supply it from a folder and a name.
std::string ext3_contenido(Contexto& ctx, const Disco& disco, Lado lado, long long k) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  ParticionExt3 p(abierto, lado);
  return texto_de(p, p.inodo(k));
}

void ext3_crear_carpeta(Contexto& ctx, const Disco& disco, Lado lado, long long padre,
                        std::string_view nombre) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  // The date is read after the disk is opened, as the object is evaluated before the call's
  // arguments.
  PasosEnCarpeta(abierto, lado, padre).crear_carpeta(nombre, fecha_ahora(ctx));
}

void ext3_crear_archivo(Contexto& ctx, const Disco& disco, Lado lado, long long padre,
                        std::string_view nombre, std::string_view contenido) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  PasosEnCarpeta(abierto, lado, padre).crear_archivo(nombre, contenido, fecha_ahora(ctx));
}

// An empty optional has to be checked before the number is used as an inode in another helper.
std::optional<long long> ext3_buscar(Contexto& ctx, const Disco& disco, Lado lado,
                                     long long carpeta, std::string_view nombre) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  return PasosEnCarpeta(abierto, lado, carpeta).buscar(nombre);
}

void ext3_reescribir(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                     std::string_view contenido) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  PasosEnCarpeta(abierto, lado, carpeta).reescribir_carpeta(contenido, fecha_ahora(ctx));
}

void ext3_eliminar(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                   std::string_view tipo, std::string_view nombre, std::string_view ruta) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  PasosEnCarpeta pasos(abierto, lado, carpeta);
  // `pasos` must come from the same opened disk and side as the other arguments. This step
  // receives cambios::reloj(ctx) where the plain ones receive a date from fecha_ahora, and its
  // messages go to the console of `ctx`.
  espejo::ext3_eliminar(abierto, lado, pasos, tipo, nombre, ruta, cambios::reloj(ctx),
                        cambios::en_consola(ctx.consola));
}

void ext3_renombrar(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                    std::string_view viejo, std::string_view nuevo, std::string_view ruta) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  PasosEnCarpeta pasos(abierto, lado, carpeta);
  // Same arrangement as in ext3_eliminar: one opened disk serves the steps, the journal records
  // and the messages.
  espejo::ext3_renombrar(abierto, lado, pasos, viejo, nuevo, ruta, cambios::reloj(ctx),
                         cambios::en_consola(ctx.consola));
}

void ext3_editar(Contexto& ctx, const Disco& disco, Lado lado, long long inodo,
                 std::string_view contenido) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  ParticionExt3 p(abierto, lado);
  // Editing is addressed by the file's own inode, so no folder is involved, unlike creating,
  // deleting or renaming.
  editar_en(p, contenido, inodo, fecha_ahora(ctx));
}

long long ext3_guardar_suelto(Contexto& ctx, const Disco& disco, Lado lado,
                              std::string_view contenido, std::string_view tipo) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  ParticionExt3 p(abierto, lado);
  Cambio c(p, fecha_ahora(ctx));
  // The content is stored through the Cambio and then confirmed; the inode number is returned
  // because no folder line leads to it. Pass that number in `sueltos` to ext3_coherente, or its
  // inodes and blocks are reported as marked without use.
  long long k = almacenar(c, contenido, tipo);
  c.confirmar();
  return k;
}

void ext3_liberar(Contexto& ctx, const Disco& disco, Lado lado, long long inodo) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  ParticionExt3 p(abierto, lado);
  // The plan is worked out from the partition before the Cambio exists, and then applied and
  // confirmed as one change. Only the inode is given, so this suits content from
  // ext3_guardar_suelto; ext3_eliminar is the one that takes a folder and a name.
  PlanLiberacion plan = planear_liberacion(p, "", inodo);
  Cambio c(p, fecha_ahora(ctx));
  aplicar_liberacion(c, plan);
  c.confirmar();
}

int ext3_repetido(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                  std::string_view nombre) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  int repetidos = PasosEnCarpeta(abierto, lado, carpeta).repetidos(nombre);
  // The answer is inverted: a free name gives 0 and a taken one gives 1.
  return cambios::nombre_libre_ext3(ctx.consola, repetidos) ? 0 : 1;
}

bool ext3_hay_espacio_crear(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                            std::string_view nombre, bool es_carpeta, long long longitud) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  // Takes the length of the content and not the content itself, so a test can ask about a large
  // file without building it.
  return PasosEnCarpeta(abierto, lado, carpeta).hay_espacio(nombre, es_carpeta, longitud);
}

bool ext3_hay_espacio_renombrar(Contexto& ctx, const Disco& disco, Lado lado, long long carpeta,
                                std::string_view viejo, std::string_view nuevo) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  return PasosEnCarpeta(abierto, lado, carpeta).hay_espacio_renombrar(viejo, nuevo);
}

bool ext3_hay_espacio_editar(Contexto& ctx, const Disco& disco, Lado lado, long long inodo,
                             long long longitud) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  ParticionExt3 p(abierto, lado);
  // `longitud` is the length the edited content would have; like the other space checks, this one
  // takes no date.
  return hay_espacio_editar_en(p, inodo, longitud);
}

Bloque ext3_bloque(Contexto& ctx, const Disco& disco, long long k) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  // This helper and the walks below have no side parameter: they work on the active partition.
  ParticionExt3 p(abierto, Lado::kActiva);
  return EXT3obtener_bloque(p, k);
}

void ext3_listar(Contexto& ctx, const Disco& disco, std::string_view ruta, long long inodo) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  ParticionExt3 p(abierto, Lado::kActiva);
  // The callback captures `ctx` by reference, which is valid because the walk ends before this
  // function returns. Each call it receives prints one line.
  EXT3listar_recursivo(p, ruta, inodo, [&](std::string_view r) { ctx.consola.linea(r); });
}

int ext3_buscar_en_arbol(Contexto& ctx, const Disco& disco, std::string_view ruta, long long inodo,
                         std::string_view nombre, int tipo, int recursivo) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  ParticionExt3 p(abierto, Lado::kActiva);
  return EXT3buscar_carpeta_folder(p, ruta, inodo, nombre, tipo, recursivo,
                                   [&](std::string_view r) { ctx.consola.linea(r); });
}

void ext3_trazar(Contexto& ctx, const Disco& disco, std::string_view ruta, long long inodo,
                 std::string_view path) {
  DiscoAbierto abierto = abrir_disco_prueba(ctx, disco);
  ParticionExt3 p(abierto, Lado::kActiva);
  // The visor joins two outputs: the console one for the steps of the walk, and a callback that
  // prints a heading and then the path it is given. Their order must match the members of
  // VisorRuta.
  const VisorRuta visor{visor_en_consola(ctx.consola), [&](std::string_view r) {
                          ctx.consola.linea("::::Encontrado!");
                          ctx.consola.linea(r);
                        }};
  EXT3ruta_inodos_bloques(p, ruta, inodo, path, visor);
}

}  // namespace tovarn::prueba
