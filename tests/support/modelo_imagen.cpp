// Comparing an image with the model: the trees straight from the bytes, the EXT3 folder
// contents through the library, the numbering, the counters and the journals.
#include "support/modelo_imagen.h"
#include "support/bitacora_prueba.h"

#include <sstream>

#include "imagen/imagen_memoria.h"
#include "menus/ayudas.h"
#include "registros/disco.h"
#include "support/ejecucion.h"
#include "support/ext3_acciones.h"
#include "support/ext3_coherencia.h"
#include "support/fat_coherencia.h"

namespace tovarn::prueba {

namespace {

// The first difference between two trees.
std::string diferencia(const Arbol& esperado, const Arbol& visto) {
  // Expected paths go first, so a missing path or a differing content is reported before any
  // surplus path.
  for (const auto& [ruta, contenido] : esperado) {
    auto it = visto.find(ruta);
    if (it == visto.end()) return "falta " + ruta;
    if (it->second != contenido) {
      return ruta + " contiene '" + it->second + "' en lugar de '" + contenido + "'";
    }
  }
  // Paths present in both trees have matching contents by now, so only the presence of each seen
  // path is left to check.
  for (const auto& par : visto) {
    if (esperado.count(par.first) == 0) return "sobra " + par.first;
  }
  return "";
}

// Journals are compared position by position, so the same records in another order count as a
// difference. With three expected and two seen that agree, i reaches 2 and the answer names record
// 3 as missing.
std::string diferencia(const std::vector<Registro>& esperado, const std::vector<Registro>& visto) {
  for (std::size_t i = 0; i < std::max(esperado.size(), visto.size()); ++i) {
    // The loop runs to the longer size, so both bounds are tested before either vector is indexed.
    if (i >= visto.size())
      return "falta el registro " + std::to_string(i + 1) + " " + esperado[i].tipo;
    if (i >= esperado.size())
      return "sobra el registro " + std::to_string(i + 1) + " " + visto[i].tipo;
    const Registro& e = esperado[i];
    const Registro& v = visto[i];
    if (!(e == v)) {
      return "registro " + std::to_string(i + 1) + ": '" + v.tipo + "' " +
             std::to_string(v.es_carpeta) + " '" + v.path + "' '" + v.contenido +
             "' en lugar de '" + e.tipo + "' " + std::to_string(e.es_carpeta) + " '" + e.path +
             "' '" + e.contenido + "'";
    }
  }
  return "";
}

// The inodes of a content's chain as the image links them.
std::vector<long long> cadena(const Bytes& img, long long inodo, long long n) {
  std::vector<long long> c;
  // A link of 0 or past n ends the walk, and the size limit stops a chain that loops. With n = 4
  // and links 2, 3, 2, the walk collects 2 3 2 3 2 and stops at five entries, one more than there
  // are inodes, so it cannot match a chain of distinct inodes.
  while (inodo > 0 && inodo <= n && static_cast<long long>(c.size()) <= n) {
    c.push_back(inodo);
    inodo = inodo_ext3(img, inodo).numero(Inodo::i_Iblock);
  }
  return c;
}

// Each number brings its own leading blank, which is why the messages join this text without a
// separator.
std::string texto(const std::vector<long long>& v) {
  std::string s;
  for (long long k : v) s += " " + std::to_string(k);
  return s;
}

// The numbering of every entry: its EXT3 inode chain and its FAT table record.
std::string diferencia_numeracion(const Modelo& m, const Bytes& img) {
  for (int k : m.vivos()) {
    const Modelo::Nodo& n = m.nodo(k);
    // The walk starts at the inode the model gave the entry, so the comparison is about the links
    // that follow it.
    std::vector<long long> vista = cadena(img, n.inodos[0], m.n_ext3());
    if (vista != n.inodos) {
      return "'" + n.nombre + "': cadena EXT3" + texto(vista) + " en lugar de" + texto(n.inodos);
    }
    // The root has no FAT table record and its padre is -1, which must not reach m.nodo below. Its
    // EXT3 chain has already been compared.
    if (k == 0) continue;
    Tabla t = tabla_fat(img, n.tabla);
    std::string padre = m.nodo(n.padre).nombre;
    // The table names the parent by text, not by record number, so the parent's name is looked up
    // in the model first.
    if (t.numero(Tabla::estado) != 1 || !t.es(Tabla::nombre, n.nombre) ||
        t.numero(Tabla::nivel) != n.nivel || !t.es(Tabla::padre, padre) ||
        !t.es(Tabla::tipo, n.carpeta ? "dir" : "file")) {
      return "'" + n.nombre + "' no esta en el registro FAT " + std::to_string(n.tabla) +
             " (que tiene '" + t.texto(Tabla::nombre) + "' nivel " +
             std::to_string(t.numero(Tabla::nivel)) + ")";
    }
  }
  return "";
}

// Every EXT3 folder's content read back with the library, as the model writes it.
std::string diferencia_carpetas(const Modelo& m, const Bytes& img) {
  // The library reads through a Contexto, so one is built over memory and string streams. The
  // image is stored under ctx.g.directorio only after set_disco has named the disk.
  EntornoMemoria entorno;
  std::istringstream entrada;
  std::ostringstream salida;
  Consola consola(entrada, salida);
  Contexto ctx(consola, entorno);
  set_disco(ctx, m.disco());
  entorno.bytes(ctx.g.directorio) = img;
  Disco disco = registro_en<Disco>(img, 0);
  int selector = ubicacion(img).ext3_activa ? 1 : 0;
  for (int k : m.vivos()) {
    const Modelo::Nodo& n = m.nodo(k);
    // File contents are left out here because the tree comparison covers them.
    if (!n.carpeta) continue;
    std::string visto = ext3_contenido(ctx, disco, lado_de(selector), n.inodos[0]);
    std::string esperado = m.contenido_carpeta(k);
    if (visto != esperado) {
      return "la carpeta '" + n.nombre + "' contiene\n" + visto + "en lugar de\n" + esperado;
    }
  }
  return "";
}

std::string diferencia_contadores(const Modelo& m, const Bytes& img) {
  Superbloque sb = superbloque(img);
  Boot b = boot(img);
  struct Par {
    const char* que;
    long long visto;
    long long esperado;
  };
  // The two journals count in opposite directions: EXT3 stores the free slots, FAT the used ones.
  // With n_ext3 at 1000 and three records in each journal, 997 and 3 are expected.
  const Par pares[] = {
      {"inodos_libres", sb.numero(Superbloque::inodos_libres), m.inodos_libres()},
      {"bloques_libres EXT3", sb.numero(Superbloque::bloques_libres), m.bloques_libres()},
      {"logs_libres EXT3", sb.numero(Superbloque::logs_libres),
       m.n_ext3() - static_cast<long long>(m.bitacora_ext3().size())},
      {"numero_montajes", sb.numero(Superbloque::numero_montajes), m.montajes_ext3},
      {"tablas_libres", b.numero(Boot::tablas_libres), m.tablas_libres()},
      {"bloques_libres FAT", b.numero(Boot::bloques_libres), m.datos_libres()},
      {"logs_usados FAT", b.numero(Boot::logs_usados),
       static_cast<long long>(m.bitacora_fat().size())},
      {"contador_montajes", b.numero(Boot::contador_montajes), m.montajes_fat},
  };
  for (const Par& p : pares) {
    if (p.visto != p.esperado) {
      return std::string(p.que) + " " + std::to_string(p.visto) + " en lugar de " +
             std::to_string(p.esperado);
    }
  }
  return "";
}

}  // namespace

::testing::AssertionResult imagen_como_modelo(const Modelo& modelo, const Bytes& imagen) {
  Arbol esperado = modelo.arbol();
  // Every comparison runs while this array is built, even when an earlier one has found a
  // difference, so each must cope with an image that does not match. The order only decides which
  // difference is reported.
  const std::pair<const char*, std::string> diferencias[] = {
      {"arbol EXT3", diferencia(esperado, arbol_ext3(imagen))},
      {"arbol FAT", diferencia(esperado, arbol_fat(imagen))},
      {"numeracion", diferencia_numeracion(modelo, imagen)},
      {"carpetas EXT3", diferencia_carpetas(modelo, imagen)},
      {"contadores", diferencia_contadores(modelo, imagen)},
      {"bitacora EXT3", diferencia(modelo.bitacora_ext3(), registros(bitacora_ext3(imagen)))},
      {"bitacora FAT", diferencia(modelo.bitacora_fat(), registros(bitacora_fat(imagen)))},
  };
  for (const auto& [que, cual] : diferencias) {
    if (!cual.empty()) return ::testing::AssertionFailure() << que << ": " << cual;
  }
  // The partitions' own invariants are checked last, once the image agrees with the model. An EXT3
  // failure returns at once; otherwise the FAT result is the verdict.
  Ubicacion u = ubicacion(imagen);
  if (auto r = ext3_coherente(imagen, u.inicio_ext3()); !r) return r;
  return FatCoherente(imagen, u.inicio_fat());
}

}  // namespace tovarn::prueba
