// Reading contents back, picking a folder's entry, and showing inodes and blocks.
#include "ext3/contenido.h"

#include <algorithm>

#include "ext3/cadena.h"
#include "ext3/lineas.h"
#include "ext3/particion.h"
#include "ext3/piezas.h"
#include "menus/contexto.h"
#include "registros/texto.h"

namespace tovarn {

// Turns stored contents back into text, finds the inode behind one line of a folder, and prints
// single inodes and blocks. The readers open the partition anew on each call and walk the
// content's chain, so a damaged block or inode number surfaces as an exception. The two printers
// work on a record the caller has already read and only write to the console.
std::string cargarinformacion(std::string_view primero, std::string_view segundo) {
  std::string s(primero);
  s += segundo;
  return s;
}

std::string EXT3loaddata(Contexto& ctx, std::string_view prefijo, int selector, const Disco& disco,
                         const Inodo& inodo) {
  ParticionExt3 p(ctx, selector, disco);
  // With no prefix the walk's string is returned as it is, sparing a second copy of the whole
  // content.
  if (prefijo.empty()) return texto_de(p, inodo);
  return cargarinformacion(prefijo, texto_de(p, inodo));
}

std::string EXT3loaddata_ruta_bloques(Contexto& ctx, std::string_view prefijo, int selector,
                                      const Disco& disco, const Inodo& inodo) {
  ParticionExt3 p(ctx, selector, disco);
  return cargarinformacion(prefijo, recorrer_cadena(p, inodo, Lectura::kMostrar).texto);
}

Seleccion EXT3get_inodo_from_seleccion(Contexto& ctx, int linea, int selector, const Inodo& carpeta,
                                       const Disco& disco) {
  ParticionExt3 p(ctx, selector, disco);
  // The text is read only until the line asked for has ended; the rest of the chain is
  // still walked, and checked, by its numbers.
  std::string texto;
  long long finales = 0;
  recorrer_numeros(
      p, carpeta,
      [&](long long b) {
        if (linea >= 1 && finales >= linea) return;
        std::string_view pieza = vista_pieza(p.bytes_de_bloque(b));
        finales += std::count(pieza.begin(), pieza.end(), '\n');
        texto += pieza;
      },
      [](long long, const Inodo&) {});
  std::optional<LineaCarpeta> l;
  // Lines count from 1 here and from 0 in linea_en. The guard keeps 0 or a negative line from
  // wrapping to a huge index; it ends in the exception below instead.
  if (linea >= 1) l = linea_en(texto, static_cast<std::size_t>(linea - 1));
  if (!l) throw DiscoDanado("la carpeta no tiene la linea " + std::to_string(linea));
  return {p.inodo(leer_numero_campo(*l)), std::string(l->nombre)};
}

void EXT3_bloque_mostrar_informacion(Contexto& ctx, long long numero, const Bloque& bloque) {
  Consola& c = ctx.consola;
  c.linea("");
  c.linea("'\\n' representado por '/#'");
  c.escribir(formato("bloque.id=%lld\n", numero));
  c.escribir("bloque.estado=" + bloque.texto(Bloque::estado) + "\n");
  // A block in state 0 shows empty data whatever bytes it still carries.
  if (bloque.numero(Bloque::estado) == 0) {
    c.linea("bloque.data=''");
    return;
  }
  // Line ends are swapped for a visible mark so the data stays on one console line: "ab", a line
  // end and "cd" print as 'ab/#cd'.
  std::string data;
  for (char ch : pieza_de(bloque)) {
    if (ch == '\n') {
      data += "/#";
    } else {
      data += ch;
    }
  }
  c.escribir("bloque.data='" + data + "'\n");
  c.linea("");
}

void EXT3_inodo_mostrar_informacion(Contexto& ctx, const Inodo& inodo) {
  // Rows print in table order, each pairing a label with the field whose text follows it.
  static constexpr struct {
    const char* etiqueta;
    const Campo& campo;
  } kLineas[] = {
      {"nodo.id=", Inodo::id},
      {"nodo.i_tipo=", Inodo::i_tipo},
      {"nodo.i_date_mod=", Inodo::i_date_mod},
      {"inodo.i_tam_archivo=", Inodo::i_tam_archivo},
      {"inodo.i_asig_bloques=", Inodo::i_asig_bloques},
      {"inodo.i_time_last_access=", Inodo::i_time_last_access},
      {"inodo.i_ctime=", Inodo::i_ctime},
      {"inodo.i_block1=", Inodo::i_block1},
      {"inodo.i_block2=", Inodo::i_block2},
      {"inodo.i_block3=", Inodo::i_block3},
      {"inodo.i_block4=", Inodo::i_block4},
      {"inodo.i_Iblock=", Inodo::i_Iblock},
  };
  ctx.consola.linea("");
  for (const auto& l : kLineas) {
    ctx.consola.escribir(std::string(l.etiqueta) + inodo.texto(l.campo) + "\n");
  }
  ctx.consola.linea("");
}

}  // namespace tovarn
