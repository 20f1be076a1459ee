// The EXT3 folder tree walk: folder contents line by line, every inode reached once.
#include <set>
#include <string>

#include "registros/texto.h"
#include "verificador/ext3_vista.h"

namespace tovarn::verificacion {

namespace {

constexpr std::size_t kDigitosMaximos = 9;

struct Recorrido {
  const Ext3Vista& v;
  Informe& inf;
  std::vector<char> alcanzado;  // [k]: k has its place in the tree
  Arbol arbol;
};

// Reads the content held from inode `cabeza` on through its continuation chain, marking
// each continuation reached. A continuation already reached (a loop, or one shared)
// ends the chain. Checks that every piece but the last is full and that each inode's
// `i_tam_archivo` is the length held from it on. `texto` receives the content when
// given; the digest always does.
void leer_contenido(Recorrido& r, long long cabeza, const std::string& ruta, std::string* texto,
                    Huella& huella) {
  struct Paso {
    long long inodo;
    long long desde;
  };
  std::vector<Paso> cadena;
  bool corta = false;  // the last piece read was not full
  bool hueco_reportado = false;
  long long c = cabeza;
  for (;;) {
    cadena.push_back({c, huella.longitud()});
    const InodoVista& in = r.v.inodo(c);
    for (long long b : in.bloques) {
      if (b == 0) break;
      std::string_view pieza = r.v.pieza(b);
      if (corta && !hueco_reportado) {
        r.inf.problema(formato("EXT3: %s: el bloque %lld sigue a un bloque que no esta lleno",
                               mostrar_ruta(ruta).c_str(), b));
        hueco_reportado = true;
      }
      corta = pieza.size() < 64;
      huella.agregar(pieza);
      if (texto != nullptr) texto->append(pieza);
    }
    if (in.bloques[3] == 0 || in.iblock == 0 || !r.v.en_uso(in.iblock)) break;
    long long sig = in.iblock;
    if (sig == c) break;  // reported with the inode's own fields
    if (r.alcanzado[static_cast<std::size_t>(sig)] != 0) {
      r.inf.problema(
          formato("EXT3: %s: la continuacion %lld del inodo %lld ya tiene otro lugar "
                  "en el arbol",
                  mostrar_ruta(ruta).c_str(), sig, c));
      break;
    }
    r.alcanzado[static_cast<std::size_t>(sig)] = 1;
    c = sig;
  }
  for (auto it = cadena.rbegin(); it != cadena.rend(); ++it) {
    long long guardado = huella.longitud() - it->desde;
    if (r.v.inodo(it->inodo).tam != guardado) {
      r.inf.problema(
          formato("EXT3: %s: el inodo %lld tiene i_tam_archivo %lld y guarda %lld "
                  "caracteres",
                  mostrar_ruta(ruta).c_str(), it->inodo, r.v.inodo(it->inodo).tam, guardado));
      break;
    }
  }
}

struct Linea {
  std::string_view nombre;
  long long numero;
};

// "name number": a name without blanks, one blank, the decimal number.
bool partir_linea(std::string_view l, Linea& out) {
  std::size_t blanco = l.find(' ');
  if (blanco == std::string_view::npos || blanco == 0) return false;
  std::string_view cifras = l.substr(blanco + 1);
  if (cifras.empty() || cifras.size() > kDigitosMaximos) return false;
  long long numero = 0;
  for (char ch : cifras) {
    if (ch < '0' || ch > '9') return false;
    numero = numero * 10 + (ch - '0');
  }
  out = {l.substr(0, blanco), numero};
  return true;
}

struct Carpeta {
  long long inodo;
  long long padre;
  std::string ruta;
};

// One entry line (line 3 on) of folder `c`: its inode is reached here, a folder is
// queued and a file's content read.
void revisar_entrada(Recorrido& r, const Carpeta& c, const Linea& e,
                     std::vector<Carpeta>& pendientes) {
  std::string ruta = ruta_hija(c.ruta, e.nombre);
  const char* donde = "";
  if (!r.v.l.inodo_valido(e.numero)) {
    donde = "fuera de la tabla de inodos";
  } else if (!r.v.en_uso(e.numero)) {
    donde = "libre";
  } else if (r.alcanzado[static_cast<std::size_t>(e.numero)] != 0) {
    donde = "ya presente en otro lugar del arbol";
  }
  if (*donde != '\0') {
    r.inf.problema(formato("EXT3: la entrada %s nombra el inodo %lld, %s",
                           mostrar_ruta(ruta).c_str(), e.numero, donde));
    return;
  }
  r.alcanzado[static_cast<std::size_t>(e.numero)] = 1;
  const InodoVista& in = r.v.inodo(e.numero);
  if (in.tipo == TipoInodo::kCarpeta) {
    r.arbol.push_back({ruta, true, 0, 0});
    pendientes.push_back({e.numero, c.inodo, ruta});
  } else if (in.tipo == TipoInodo::kArchivo) {
    Huella h;
    leer_contenido(r, e.numero, ruta, nullptr, h);
    r.arbol.push_back({ruta, false, h.longitud(), h.valor()});
  }
}

// Every line of folder `c`'s content: ". itself", ".. parent", then one entry each.
void revisar_carpeta(Recorrido& r, const Carpeta& c, std::vector<Carpeta>& pendientes) {
  std::string texto;
  Huella h;
  leer_contenido(r, c.inodo, c.ruta, &texto, h);
  std::string ruta = mostrar_ruta(c.ruta);
  std::set<std::string_view> nombres;
  std::size_t pos = 0;
  long long numero_linea = 0;
  while (pos < texto.size()) {
    std::size_t fin = texto.find('\n', pos);
    if (fin == std::string::npos) {
      r.inf.problema(formato("EXT3: la carpeta %s no termina su ultima linea", ruta.c_str()));
      fin = texto.size();
    }
    std::string_view l(texto.data() + pos, fin - pos);
    pos = fin + 1;
    ++numero_linea;
    Linea e;
    if (!partir_linea(l, e)) {
      r.inf.problema(formato("EXT3: la carpeta %s tiene la linea %lld mal formada: '%s'",
                             ruta.c_str(), numero_linea, mostrar(l).c_str()));
      continue;
    }
    if (numero_linea <= 2) {
      const char* nombre = numero_linea == 1 ? "." : "..";
      long long esperado = numero_linea == 1 ? c.inodo : c.padre;
      if (e.nombre != nombre || e.numero != esperado) {
        r.inf.problema(
            formato("EXT3: la linea %lld de la carpeta %s es '%s' y deberia ser "
                    "'%s %lld'",
                    numero_linea, ruta.c_str(), mostrar(l).c_str(), nombre, esperado));
      }
      continue;
    }
    if (e.nombre == "." || e.nombre == ".." || !nombre_entrada_valido(e.nombre)) {
      r.inf.problema(formato("EXT3: la carpeta %s tiene una entrada de nombre no valido: '%s'",
                             ruta.c_str(), mostrar(e.nombre).c_str()));
      if (e.nombre == "." || e.nombre == "..") continue;
    }
    if (!nombres.insert(e.nombre).second) {
      r.inf.problema(formato("EXT3: la carpeta %s tiene dos entradas llamadas '%s'", ruta.c_str(),
                             mostrar(e.nombre).c_str()));
      continue;
    }
    revisar_entrada(r, c, e, pendientes);
  }
  if (numero_linea < 2) {
    r.inf.problema(formato("EXT3: la carpeta %s no tiene sus lineas '.' y '..'", ruta.c_str()));
  }
}

// In-use inodes that the walk never reached: each unreached chain is reported once, at
// its first inode (or, for a chain that loops, at its lowest inode).
void revisar_huerfanos(Recorrido& r) {
  const Ext3Vista& v = r.v;
  std::vector<char> cubierto = r.alcanzado;
  auto reportar = [&](long long k) {
    r.inf.problema(formato("EXT3: el inodo %lld esta en uso y no se alcanza desde la raiz", k));
    for (long long c = k; c != 0 && cubierto[static_cast<std::size_t>(c)] == 0 && v.en_uso(c);
         c = v.inodo(c).iblock) {
      cubierto[static_cast<std::size_t>(c)] = 1;
    }
  };
  for (int pasada = 0; pasada < 2; ++pasada) {
    for (long long k = 1; k <= v.l.n; ++k) {
      if (!v.en_uso(k) || cubierto[static_cast<std::size_t>(k)] != 0) continue;
      long long p = v.predecesor[static_cast<std::size_t>(k)];
      bool cabeza = p == 0 || cubierto[static_cast<std::size_t>(p)] != 0;
      if (pasada == 1 || cabeza) reportar(k);
    }
  }
}

}  // namespace

Arbol recorrer_arbol_ext3(const Ext3Vista& v, Informe& inf) {
  Recorrido r{v, inf, std::vector<char>(static_cast<std::size_t>(v.l.n) + 1, 0), {}};
  if (!v.en_uso(1) || v.inodo(1).tipo != TipoInodo::kCarpeta) {
    inf.problema("EXT3: la raiz (inodo 1) no esta en uso como carpeta");
    return {};
  }
  r.alcanzado[1] = 1;
  std::vector<Carpeta> pendientes{{1, 1, ""}};
  while (!pendientes.empty()) {
    Carpeta c = std::move(pendientes.back());
    pendientes.pop_back();
    revisar_carpeta(r, c, pendientes);
  }
  revisar_huerfanos(r);
  return std::move(r.arbol);
}

}  // namespace tovarn::verificacion
