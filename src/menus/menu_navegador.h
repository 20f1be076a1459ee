// What both navigators show alike: a menu's text built in one piece, a folder view's
// options as one table (the rows both navigators share among them), the dialogues those
// options share, and the file view.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "consola/consola.h"
#include "consola/texto_creciente.h"
#include "menus/contexto.h"

namespace tovarn {

// A menu's text, built in one piece and printed at once.
class TextoMenu {
 public:
  // "n. texto\n". Every showing of a folder writes one such line per entry (220,500 in
  // the long FAT session of bench/cargas.sh), so the number is written inline: through
  // snprintf those sessions took 1.4x (EXT3) and 1.8x (FAT) the instructions. A menu's
  // numbers (below 1000) have their digits written straight in; through to_chars alone
  // the FAT session took 203.5 M instructions, with them 193.8 M (callgrind).
  [[gnu::always_inline]] void opcion(long long n, std::string_view texto) {
    constexpr std::size_t kNumero = 20;  // any long long's digits and sign
    char* p = texto_.reservar(kNumero + texto.size() + 3);
    if (n >= 0 && n < 1000) {
      auto u = static_cast<unsigned>(n);
      if (u >= 100) *p++ = static_cast<char>('0' + u / 100);
      if (u >= 10) *p++ = static_cast<char>('0' + u / 10 % 10);
      *p++ = static_cast<char>('0' + u % 10);
    } else {
      p = std::to_chars(p, p + kNumero, n).ptr;
    }
    *p++ = '.';
    *p++ = ' ';
    p = copiar(p, texto);
    *p++ = '\n';
    texto_.hasta(p);
  }
  // "\ntexto\n": a group's title.
  void grupo(std::string_view texto);
  std::string_view texto() const { return texto_.texto(); }
  void imprimir(Consola& c) const { c.escribir(texto_.texto()); }

 private:
  // The text's bytes at p; returns their end. An entry's name is a few bytes: up to 16
  // are moved as two overlapping words (or halves, or single bytes), inline, instead of
  // a call to memcpy per line, whose branches on the length cost more than the copy
  // (74,000 lines in the long EXT3 session of bench/cargas.sh): that session went from
  // 156.7 M to 155.7 M instructions (callgrind) and its CPU time from 1.038x to 1.022x
  // the build's from before the single I/O path (perf stat task-clock, medians of 30
  // interleaved runs). `opcion` is kept inline with it: left to the compiler, the FAT
  // view's table walk called it out of line and took 198.0 M instructions, not 192.9 M.
  static char* copiar(char* p, std::string_view t) {
    const char* s = t.data();
    const std::size_t n = t.size();
    if (n >= 8 && n <= 16) {
      std::memcpy(p, s, 8);
      std::memcpy(p + n - 8, s + n - 8, 8);
    } else if (n >= 4 && n < 8) {
      std::memcpy(p, s, 4);
      std::memcpy(p + n - 4, s + n - 4, 4);
    } else if (n > 0 && n < 4) {
      p[0] = s[0];
      p[n / 2] = s[n / 2];
      p[n - 1] = s[n - 1];
    } else if (n > 16) {
      std::memcpy(p, s, n);
    }
    return p + n;
  }

  TextoCreciente texto_;
};

// One option of a folder view's menu. Its number is the first option's plus
// `desplazamiento`; `grupo`, when not empty, is the title of the group it opens, printed
// before it. Choosing it runs `accion` on the view, which is then shown again; the option
// without an action (Regresar) leaves the view.
template <class Vista>
struct OpcionCarpeta {
  int desplazamiento;
  std::string_view grupo;
  std::string_view etiqueta;
  void (*accion)(Contexto&, const Vista&);
};

// The options both navigators show, numbered from the first: the "Directorios" and
// "Archivos" groups. `Acciones` is a navigator's handlers for its file system, one static
// function per row (Acciones::crear_carpeta, ...), each taking Acciones::Vista.
template <class Acciones>
constexpr std::array<OpcionCarpeta<typename Acciones::Vista>, 8> opciones_comunes() {
  return {{
      {0, "Directorios", "Crear directorio", Acciones::crear_carpeta},
      {1, "", "Eliminar directorio", Acciones::eliminar_carpeta},
      {2, "", "Listar directorio recursivo", Acciones::listar},
      {3, "", "Buscar directorio", Acciones::buscar_carpeta},
      {4, "Archivos", "Crear y guardar archivo", Acciones::crear_archivo},
      {5, "", "Eliminar archivo", Acciones::eliminar_archivo},
      {6, "", "Renombrar archivo", Acciones::renombrar},
      {7, "", "Buscar archivo", Acciones::buscar_archivo},
  }};
}

// The shared rows followed by a navigator's own.
template <class Vista, std::size_t A, std::size_t B>
constexpr std::array<OpcionCarpeta<Vista>, A + B> unir_opciones(
    const std::array<OpcionCarpeta<Vista>, A>& comunes,
    const std::array<OpcionCarpeta<Vista>, B>& propias) {
  std::array<OpcionCarpeta<Vista>, A + B> todas{};
  for (std::size_t i = 0; i < A; ++i) todas[i] = comunes[i];
  for (std::size_t i = 0; i < B; ++i) todas[A + i] = propias[i];
  return todas;
}

// True when row i's offset is i, so that the options are numbered without gaps in the
// order they are shown and option n is row n minus the first option's number; and only
// the last row leaves the view.
template <class Vista, std::size_t N>
constexpr bool opciones_en_orden(const std::array<OpcionCarpeta<Vista>, N>& opciones) {
  if (opciones.empty() || opciones.back().accion != nullptr) return false;
  for (std::size_t i = 0; i < opciones.size(); ++i) {
    if (opciones[i].desplazamiento != static_cast<int>(i)) return false;
    if (i + 1 < opciones.size() && opciones[i].accion == nullptr) return false;
  }
  return true;
}

// The options' groups and lines, the first numbered `primera`.
template <class Vista, std::size_t N>
void anadir_opciones(TextoMenu& m, long long primera,
                     const std::array<OpcionCarpeta<Vista>, N>& opciones) {
  for (const OpcionCarpeta<Vista>& o : opciones) {
    if (!o.grupo.empty()) m.grupo(o.grupo);
    m.opcion(primera + o.desplazamiento, o.etiqueta);
  }
}

// The highest option number, the first being `primera`.
template <class Vista, std::size_t N>
int ultima_opcion(int primera, const std::array<OpcionCarpeta<Vista>, N>& opciones) {
  return primera + opciones.back().desplazamiento;
}

// Runs the option numbered `elegida` (from `primera` to ultima_opcion); false when it is
// the one that leaves the view.
template <class Vista, std::size_t N>
bool elegir_opcion(Contexto& ctx, const Vista& v, int primera, int elegida,
                   const std::array<OpcionCarpeta<Vista>, N>& opciones) {
  const OpcionCarpeta<Vista>& o = opciones[static_cast<std::size_t>(elegida - primera)];
  if (o.accion == nullptr) return false;
  o.accion(ctx, v);
  return true;
}

// The recursive listing's frame, `listar` printing the lines between its two rules.
template <class Listar>
void dialogo_listar(Consola& c, Listar&& listar) {
  c.linea("\n::::::Directorio recursivo::::::\n");
  listar();
  c.linea("\n\n::::::::::::");
}

// The search dialogue for a folder (`tipo` 1) or a file (0): asks for one word and runs
// `buscar` on it between the frame lines.
template <class Buscar>
void dialogo_buscar(Consola& c, int tipo, Buscar&& buscar) {
  c.linea(tipo == 1 ? "\n::::::Buscar directorio::::::\n" : "\n::::::Buscar archivo::::::\n");
  c.linea(tipo == 1 ? "Ingrese nombre de la carpeta a buscar:"
                    : "Ingrese nombre del archivo a buscar:");
  std::string palabra = c.leer_palabra();
  c.linea("Buscando...\n::::::::::\n");
  buscar(palabra);
  c.linea("\n::::::::::\n...finalizado");
}

// The file view: the content between dashed lines, then 1 (Editar) and 2 (Regresar).
// True when the user chose to edit; after 2 it has printed "Regresando...".
bool vista_de_archivo(Consola& c, std::string_view contenido);

}  // namespace tovarn
