// What both navigators show alike: a folder's numbered lines built in one text, the
// option groups under a folder's entries, and the file view.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "consola/consola.h"
#include "consola/texto_creciente.h"

namespace tovarn {

// A folder showing's text, built in one piece and printed at once.
class TextoMenu {
 public:
  // "n. texto\n".
  void opcion(long long n, std::string_view texto) {
    char* p = texto_.reservar(kNumero + 3 + texto.size());
    if (n >= 0 && n < 1000) {
      // A menu's numbers: their digits written straight in.
      auto u = static_cast<unsigned>(n);
      if (u >= 100) *p++ = static_cast<char>('0' + u / 100);
      if (u >= 10) *p++ = static_cast<char>('0' + u / 10 % 10);
      *p++ = static_cast<char>('0' + u % 10);
    } else {
      p = numero_largo(p, n);
    }
    *p++ = '.';
    *p++ = ' ';
    if (!texto.empty()) std::memcpy(p, texto.data(), texto.size());
    p += texto.size();
    *p++ = '\n';
    texto_.hasta(p);
  }
  // "\ntexto\n": a group's title.
  void grupo(std::string_view texto);
  // The "Directorios" and "Archivos" groups, numbered from `f` (Crear directorio) to
  // f + 7 (Buscar archivo); each navigator adds its own groups after them.
  void opciones_navegador(long long f);
  void imprimir(Consola& c) const { c.escribir(texto_.texto()); }

 private:
  static constexpr std::size_t kNumero = 20;        // the digits of any long long, and its sign
  static char* numero_largo(char* p, long long n);  // its digits at p; returns their end
  TextoCreciente texto_;
};

// The file view: the content between dashed lines, then 1 (Editar) and 2 (Regresar).
// True when the user chose to edit; after 2 it has printed "Regresando...".
bool vista_de_archivo(Consola& c, std::string_view contenido);

}  // namespace tovarn
