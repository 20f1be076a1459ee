// One FAT step at a time for tests, each on its own opening of the disk.
#include "support/fat_pasos_prueba.h"

#include "espejo/comun.h"
#include "fat/almacen.h"
#include "fat/pasos.h"
#include "menus/apertura.h"
#include "menus/ayudas.h"
#include "menus/dialogos_cambio.h"

namespace tovarn::prueba {

// Like every step here, it works on an opening local to the call, which ends when the function
// returns, so consecutive steps share no opening. settime must run first, because the step is
// handed the date held in ctx.g.fecha.
void fat_crear_carpeta(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                       long long nivel, std::string_view padre) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  settime(ctx);
  PasosFat(abierto, lado).crear_carpeta(nombre, nivel, padre, ctx.g.fecha);
}

// Same order as for a folder: open, refresh the date, then create, with the content passed along
// in the same step.
void fat_crear_archivo(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                       std::string_view contenido, long long nivel, std::string_view padre) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  settime(ctx);
  PasosFat(abierto, lado).crear_archivo(nombre, contenido, nivel, padre, ctx.g.fecha);
}

// Goes through the mirror's own deletion instead of calling PasosFat directly, and hands it a
// clock rather than a date taken beforehand, which is why settime is not called.
void fat_eliminar(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                  long long nivel, std::string_view padre, bool carpeta, std::string_view ruta) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  // Declared after `abierto`, on which it is built, so it is destroyed before the opening is.
  PasosFat fat(abierto, lado);
  espejo::eliminar_en_fat(abierto, fat, nombre, nivel, padre, carpeta, ruta, cambios::reloj(ctx),
                          cambios::en_consola(ctx.consola));
}

// Built like the deletion: the mirror's function gets the opening, the steps over it, the clock
// and the console.
void fat_renombrar(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                   std::string_view nuevo, long long nivel, std::string_view padre,
                   std::string_view path) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  PasosFat fat(abierto, lado);
  espejo::renombrar_en_fat(abierto, fat, nombre, nuevo, nivel, padre, path, cambios::reloj(ctx),
                           cambios::en_consola(ctx.consola));
}

// The caller supplies the entry's first block along with its level and name; nothing here looks it
// up.
void fat_editar(Contexto& ctx, const Disco& disco, Lado lado, std::string_view contenido,
                long long nivel, std::string_view nombre, long long primer_bloque) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  settime(ctx);
  PasosFat(abierto, lado).editar(contenido, nivel, nombre, primer_bloque, ctx.g.fecha);
}

// Takes no side, unlike its neighbours: the check runs on the active partition. `carpeta_en_nivel`
// is handed on to the step by the caller.
int fat_repetido(Contexto& ctx, const Disco& disco, long long nivel, std::string_view padre,
                 std::string_view nombre, bool& carpeta_en_nivel) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  PasosFat fat(abierto, Lado::kActiva);
  int repetido = fat.repetido(nivel, padre, nombre, carpeta_en_nivel,
                              espejo::avisos_a(cambios::en_consola(ctx.consola)));
  // Just the result 1 brings the pause, which reads from the console, so a test's input must allow
  // for it; other results are returned at once.
  if (repetido == 1) cambios::pausa_en_uso(ctx.consola);
  return repetido;
}

// For callers with no use for the folder flag, which goes to a local that is dropped.
int fat_repetido(Contexto& ctx, const Disco& disco, long long nivel, std::string_view padre,
                 std::string_view nombre) {
  bool carpeta_en_nivel = false;
  return fat_repetido(ctx, disco, nivel, padre, nombre, carpeta_en_nivel);
}

// The optional holds the record itself, so the result outlives the opening closed on return.
std::optional<Tabla> fat_buscar_entrada(Contexto& ctx, const Disco& disco, Lado lado,
                                        long long nivel, std::string_view padre,
                                        std::string_view nombre) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  return PasosFat(abierto, lado).buscar_entrada(nivel, padre, nombre);
}

bool fat_existe_carpeta_nivel(Contexto& ctx, const Disco& disco, Lado lado, std::string_view nombre,
                              long long nivel) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  return PasosFat(abierto, lado).existe_carpeta_nivel(nombre, nivel);
}

bool fat_hay_espacio_crear(Contexto& ctx, const Disco& disco, Lado lado, long long longitud) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  return PasosFat(abierto, lado).hay_espacio_crear(longitud);
}

// Takes the same level, name and first block as fat_editar, with a length in place of the content,
// so a test can ask before making that edit.
bool fat_hay_espacio_editar(Contexto& ctx, const Disco& disco, Lado lado, long long nivel,
                            std::string_view nombre, long long primer_bloque, long long longitud) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  return PasosFat(abierto, lado).hay_espacio_editar(nivel, nombre, primer_bloque, longitud);
}

// Reads through FATloaddata on the opening itself, with no PasosFat in between. The text is
// returned by value and outlives the opening.
std::string fat_contenido(Contexto& ctx, const Disco& disco, Lado lado, long long primero) {
  DiscoAbierto abierto = abrir_disco(ctx, disco);
  return FATloaddata(abierto, lado, primero);
}

}  // namespace tovarn::prueba
