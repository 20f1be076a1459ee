// Showing EXT3 inodes and blocks.
#include "menus/ext3_mostrar.h"

#include "ext3/piezas.h"
#include "registros/texto.h"

namespace tovarn {

// A block whose state is 0 shows empty data whatever its data field may hold: the function returns
// before pieza_de is reached.
void EXT3_bloque_mostrar_informacion(Consola& c, long long numero, const Bloque& bloque) {
  c.linea("");
  c.linea("'\\n' representado por '/#'");
  c.escribir(formato("bloque.id=%lld\n", numero));
  c.escribir("bloque.estado=" + bloque.texto(Bloque::estado) + "\n");
  if (bloque.numero(Bloque::estado) == 0) {
    c.linea("bloque.data=''");
    return;
  }
  std::string data;
  // Each line end becomes the two characters "/#", so "ab\ncd" prints as ab/#cd and the quoted
  // value keeps to one line.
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

void EXT3_inodo_mostrar_informacion(Consola& consola, const Inodo& inodo) {
  // Rows print in this order, and a new field needs only a new row. Each holds a reference to the
  // Campo, which a static constexpr table can bind only because those fields have static storage.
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
  consola.linea("");
  for (const auto& l : kLineas) {
    consola.escribir(std::string(l.etiqueta) + inodo.texto(l.campo) + "\n");
  }
  consola.linea("");
}

// Both callbacks capture the console by reference, so it must outlive the returned viewer.
VisorCadena visor_en_consola(Consola& consola) {
  return {[&consola](long long b, const Bloque& bloque) {
            EXT3_bloque_mostrar_informacion(consola, b, bloque);
          },
          [&consola](const Inodo& ino) { EXT3_inodo_mostrar_informacion(consola, ino); }};
}

}  // namespace tovarn
