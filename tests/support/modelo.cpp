// The expected effect of every change on both partitions, kept without the library.
#include "support/modelo.h"

#include <algorithm>

namespace tovarn::prueba {

namespace {

// Simulates an EXT3-like and a FAT-like partition side by side in plain vectors and counters, so a
// test has something to compare the real disk against. Nodes live in one vector and refer to each
// other by index, and each created node holds both its inode chain and its table number. The
// operations that create, delete, rename or edit run their checks first and return the reason for
// a refusal before anything is altered; after that they update the usage counts and append to both
// logs. Listings, searches and the tree are computed from the nodes on demand, and the active
// system decides the order of siblings.
constexpr long long kPrimeraParticion = 132;
constexpr std::size_t kNombreMaximo = 51;
constexpr std::size_t kPathMaximo = 642;
constexpr std::size_t kDescripcionEntera = 509;
constexpr std::size_t kDescripcionCortada = 507;

// The text ends at the first end mark before it is measured. Up to 508 bytes pass whole; from 509
// on, 507 bytes are kept and three dots added, so a cut description is 510 bytes long.
std::string cortar_descripcion(const std::string& completo) {
  std::string texto = hasta_el_fin(completo);
  if (texto.size() < kDescripcionEntera) return texto;
  return texto.substr(0, kDescripcionCortada) + "...";
}

}  // namespace

// The explicit length 2 keeps the NUL in the search set; as a plain C string the set would be
// empty. With neither byte present, find_first_of gives npos and the whole text is returned.
std::string hasta_el_fin(const std::string& texto) {
  return texto.substr(0, texto.find_first_of(std::string("\0\x7f", 2)));
}

bool nombre_valido(const std::string& nombre) {
  // A NUL or a byte 127 would end the name where lengths are measured.
  return !nombre.empty() && nombre.size() <= kNombreMaximo &&
         nombre.find('/') == std::string::npos && hasta_el_fin(nombre) == nombre;
}

// One inode covers 256 bytes: 256 gives 1 and 257 gives 2. An empty text still takes one.
long long inodos_para(long long largo) {
  return largo == 0 ? 1 : 1 + (largo - 1) / 256;
}

// Rounds up to blocks of 64 bytes, so 64 gives 1 and 65 gives 2. Zero needs its own case because
// the rounding would yield 0.
long long bloques_para(long long largo) {
  return largo == 0 ? 1 : (largo + 63) / 64;
}

// Rounds up to pieces of 51 bytes: 51 gives 1, 52 gives 2, and an empty file still occupies one.
long long datos_para(long long largo) {
  return largo == 0 ? 1 : (largo + 50) / 51;
}

Modelo::Modelo(const std::string& disco, int megas) : disco_(disco) {
  // The two partitions share equally what follows the first 132 bytes. With 4 megas each gets
  // 2097086 bytes, which gives 1456 EXT3 structures and 1425 FAT tables.
  long long tamano = ((static_cast<long long>(megas) << 20) - kPrimeraParticion) / 2;
  n_ext3_ = (tamano - 185) / 1440;
  n_fat_ = (tamano - 345) / 1471;
  // Inodes and tables are numbered from 1, hence the extra element; 0 is left to mean that none is
  // free.
  inodo_usado_.assign(static_cast<std::size_t>(n_ext3_ + 1), false);
  tabla_usada_.assign(static_cast<std::size_t>(n_fat_ + 1), false);
  Nodo raiz;
  raiz.carpeta = true;
  raiz.inodos = {1};
  raiz.largo = 9;  // ". 1\n.. 1\n"
  inodo_usado_[1] = true;
  inodos_usados_ = 1;
  bloques_usados_ = 1;
  nodos_.push_back(raiz);
}

// Sorts a copy, leaving the stored order of children alone. Tables are reused lowest first, so a
// later child can come before an older one here.
std::vector<int> Modelo::hijos_fat(int carpeta) const {
  std::vector<int> h = nodo(carpeta).hijos;
  std::sort(h.begin(), h.end(), [this](int a, int b) { return nodo(a).tabla < nodo(b).tabla; });
  return h;
}

int Modelo::buscar(int carpeta, const std::string& nombre) const {
  for (int h : nodo(carpeta).hijos) {
    if (nodo(h).nombre == nombre) return h;
  }
  return -1;
}

// Looks across the whole disk, not just under one parent: two folders with the same name at the
// same depth clash even in different branches. Deleted nodes stay in the vector, so they must be
// skipped, and so is the root.
bool Modelo::carpeta_en_nivel(const std::string& nombre, long long nivel) const {
  for (const Nodo& n : nodos_) {
    if (n.vivo && n.padre >= 0 && n.carpeta && n.nivel == nivel && n.nombre == nombre) return true;
  }
  return false;
}

long long Modelo::inodo_libre() const {
  for (long long k = 1; k <= n_ext3_; ++k) {
    if (!inodo_usado_[static_cast<std::size_t>(k)]) return k;
  }
  return 0;
}

long long Modelo::tabla_libre() const {
  for (long long k = 1; k <= n_fat_; ++k) {
    if (!tabla_usada_[static_cast<std::size_t>(k)]) return k;
  }
  return 0;
}

// Shrinks or grows a chain at its tail, so the first inode, the one folder entries quote, stays
// put. Growth takes the lowest free inode and does not check for a full disk: callers must have
// asked hay_lugar_ext3 first. Going from 256 to 257 bytes adds one inode and one block.
void Modelo::ajustar_cadena(Nodo& n, long long largo) {
  std::size_t hacen_falta = static_cast<std::size_t>(inodos_para(largo));
  // A node without inodes is new and has no blocks counted yet.
  long long bloques_antes = n.inodos.empty() ? 0 : bloques_para(n.largo);
  while (n.inodos.size() > hacen_falta) {
    inodo_usado_[static_cast<std::size_t>(n.inodos.back())] = false;
    --inodos_usados_;
    n.inodos.pop_back();
  }
  while (n.inodos.size() < hacen_falta) {
    long long k = inodo_libre();
    inodo_usado_[static_cast<std::size_t>(k)] = true;
    ++inodos_usados_;
    n.inodos.push_back(k);
  }
  bloques_usados_ += bloques_para(largo) - bloques_antes;
  n.largo = largo;
}

// Takes the net increase; a negative value, from a text that shrinks, passes.
bool Modelo::hay_lugar_ext3(long long inodos, long long bloques) const {
  return inodos <= inodos_libres() && bloques <= bloques_libres();
}

// Every change writes one record in each log, so both need room, whichever system is active.
bool Modelo::bitacoras_libres() const {
  return static_cast<long long>(bitacora_ext3_.size()) < n_ext3_ &&
         static_cast<long long>(bitacora_fat_.size()) < n_fat_;
}

void Modelo::anotar(const std::string& tipo, long long es_carpeta, const std::string& path,
                    const std::string& contenido) {
  // Path and description are cut before the record is copied, so the two logs differ only in the
  // type, which carries the COPIA: prefix on the inactive side.
  Registro activa_r{tipo, es_carpeta, path.substr(0, kPathMaximo), cortar_descripcion(contenido)};
  Registro espejo_r = activa_r;
  espejo_r.tipo = "COPIA:" + tipo;
  bitacora_ext3_.push_back(activa == Sistema::kExt3 ? activa_r : espejo_r);
  bitacora_fat_.push_back(activa == Sistema::kFat ? activa_r : espejo_r);
}

std::string Modelo::contenido_carpeta(int carpeta) const {
  const Nodo& c = nodo(carpeta);
  // The root has no parent and names itself in its ".." line.
  long long padre = c.padre < 0 ? c.inodos[0] : nodo(c.padre).inodos[0];
  std::string texto = ". " + std::to_string(c.inodos[0]) + "\n.. " + std::to_string(padre) + "\n";
  for (int h : c.hijos) texto += nodo(h).nombre + " " + std::to_string(nodo(h).inodos[0]) + "\n";
  return texto;
}

Desenlace Modelo::crear(int carpeta, bool es_carpeta, const std::string& nombre,
                        const std::string& escrito, const std::string& ruta) {
  std::string contenido = hasta_el_fin(escrito);
  if (!nombre_valido(nombre)) return Desenlace::kNombreNoValido;
  if (nombre == "." || nombre == ".." || buscar(carpeta, nombre) >= 0) return Desenlace::kEnUso;
  long long nivel = nodo(carpeta).nivel + 1;
  if (es_carpeta && carpeta_en_nivel(nombre, nivel)) return Desenlace::kCarpetaEnFat;

  // The number is needed before anything is reserved, because its digits count in the parent's
  // text and, for a folder, in its own.
  long long inodo = inodo_libre();
  std::string texto = es_carpeta ? ". " + std::to_string(inodo) + "\n.. " +
                                       std::to_string(nodo(carpeta).inodos[0]) + "\n"
                                 : contenido;
  long long largo = static_cast<long long>(texto.size());
  // The new entry is name, space, inode and newline, hence the 2. Creating "a" with inode 2 adds
  // "a 2\n", taking an empty root from 9 to 13 bytes.
  long long largo_padre = nodo(carpeta).largo + static_cast<long long>(nombre.size()) + 2 +
                          static_cast<long long>(std::to_string(inodo).size());
  long long antes = nodo(carpeta).largo;
  // Both the new node and the growth of the parent's text must fit together, since either may need
  // another inode or block.
  bool ext3 = inodo != 0 &&
              hay_lugar_ext3(inodos_para(largo) + inodos_para(largo_padre) - inodos_para(antes),
                             bloques_para(largo) + bloques_para(largo_padre) - bloques_para(antes));
  bool fat = tablas_libres() >= 1 && (es_carpeta || datos_para(largo) <= datos_libres());
  if (!ext3 || !fat) return Desenlace::kSinEspacio;
  if (!bitacoras_libres()) return Desenlace::kBitacoraLlena;

  Nodo n;
  n.nombre = nombre;
  n.carpeta = es_carpeta;
  n.contenido = es_carpeta ? "" : contenido;
  n.padre = carpeta;
  n.nivel = nivel;
  // The new node takes its inodes before the parent grows; the other way round, the parent could
  // take the number already counted in the entry.
  ajustar_cadena(n, largo);
  n.tabla = tabla_libre();
  tabla_usada_[static_cast<std::size_t>(n.tabla)] = true;
  ++tablas_usadas_;
  n.datos = es_carpeta ? 0 : datos_para(largo);
  datos_usados_ += n.datos;
  nodos_.push_back(n);
  nodo_mut(carpeta).hijos.push_back(cantidad_nodos() - 1);
  ajustar_cadena(nodo_mut(carpeta), largo_padre);

  if (es_carpeta) {
    anotar("Crear carpeta", 1, ruta, "Carpeta creada: " + nombre);
  } else {
    // The log receives the text as typed, and anotar cuts it at the end mark.
    anotar("Crear archivo", 0, ruta, "Archivo creado: " + nombre + " Contenido: " + escrito);
  }
  return Desenlace::kHecho;
}

// Releases the whole subtree but leaves the child lists in place, because liberar_fat walks them
// afterwards. The node is only marked dead, so the indexes of the others remain valid.
void Modelo::liberar_ext3(int k) {
  Nodo& n = nodo_mut(k);
  for (int h : n.hijos) liberar_ext3(h);
  for (long long i : n.inodos) inodo_usado_[static_cast<std::size_t>(i)] = false;
  inodos_usados_ -= static_cast<long long>(n.inodos.size());
  bloques_usados_ -= bloques_para(n.largo);
  n.vivo = false;
}

void Modelo::liberar_fat(int k) {
  Nodo& n = nodo_mut(k);
  for (int h : n.hijos) liberar_fat(h);
  tabla_usada_[static_cast<std::size_t>(n.tabla)] = false;
  --tablas_usadas_;
  datos_usados_ -= n.datos;
}

// Contents are reported before their folder: deleting "a/" with file "b" gives "a/b" first and
// "a/" last.
void Modelo::notas_ext3(int k, const std::string& path, std::vector<std::string>& out) const {
  for (int h : nodo(k).hijos) {
    notas_ext3(h, path + nodo(h).nombre + (nodo(h).carpeta ? "/" : ""), out);
  }
  out.push_back(path + " .. eliminado\n");
}

void Modelo::notas_fat(int k, const std::string& path, std::vector<std::string>& out) const {
  for (int h : hijos_fat(k)) {
    notas_fat(h, path + nodo(h).nombre + (nodo(h).carpeta ? "/" : ""), out);
  }
  out.push_back(path + " .. eliminado\n");
}

Desenlace Modelo::eliminar(int carpeta, bool es_carpeta, const std::string& nombre,
                           const std::string& ruta, std::vector<std::string>& eliminados) {
  if (!nombre_valido(nombre)) return Desenlace::kNombreNoValido;
  int k = buscar(carpeta, nombre);
  if (k < 0) return Desenlace::kNoExiste;
  if (nodo(k).carpeta != es_carpeta) return Desenlace::kOtroTipo;
  if (!bitacoras_libres()) return Desenlace::kBitacoraLlena;

  // Reported paths start at the deleted item, not at the root; the log gets the caller's route
  // instead.
  std::string path = nombre + (es_carpeta ? "/" : "");
  if (activa == Sistema::kExt3) {
    notas_ext3(k, path, eliminados);
  } else {
    notas_fat(k, path, eliminados);
  }
  if (es_carpeta) {
    anotar("Eliminar carpeta", 1, ruta, "Carpeta eliminada: " + nombre + "/");
  } else {
    anotar("Eliminar archivo", 0, ruta, "Archivo eliminado: " + nombre);
  }
  liberar_ext3(k);
  liberar_fat(k);
  Nodo& c = nodo_mut(carpeta);
  c.hijos.erase(std::find(c.hijos.begin(), c.hijos.end(), k));
  // The length is measured again from the text, so the child must already be out of the list.
  ajustar_cadena(c, static_cast<long long>(contenido_carpeta(carpeta).size()));
  return Desenlace::kHecho;
}

Desenlace Modelo::renombrar(int carpeta, const std::string& viejo, const std::string& nuevo,
                            const std::string& ruta) {
  if (!nombre_valido(viejo)) return Desenlace::kNombreNoValido;
  if (!nombre_valido(nuevo)) return Desenlace::kNuevoNoValido;
  // The new name is checked before the old one is looked up, so renaming a file to its own name,
  // or a missing file to a taken name, reports kEnUso.
  if (nuevo == "." || nuevo == ".." || buscar(carpeta, nuevo) >= 0) return Desenlace::kEnUso;
  int k = buscar(carpeta, viejo);
  if (k < 0) return Desenlace::kNoExiste;
  if (nodo(k).carpeta) return Desenlace::kOtroTipo;

  long long antes = nodo(carpeta).largo;
  // The inode in the entry does not change, so only the difference between the name lengths
  // counts.
  long long despues =
      antes + static_cast<long long>(nuevo.size()) - static_cast<long long>(viejo.size());
  if (!hay_lugar_ext3(std::max(0LL, inodos_para(despues) - inodos_para(antes)),
                      std::max(0LL, bloques_para(despues) - bloques_para(antes)))) {
    return Desenlace::kSinEspacio;
  }
  if (!bitacoras_libres()) return Desenlace::kBitacoraLlena;

  nodo_mut(k).nombre = nuevo;
  ajustar_cadena(nodo_mut(carpeta), despues);
  anotar("Renombrar archivo", 0, ruta + viejo, "nuevo nombre: " + nuevo);
  return Desenlace::kHecho;
}

Desenlace Modelo::editar(int archivo, const std::string& escrito, const std::string& ruta) {
  std::string contenido = hasta_el_fin(escrito);
  const Nodo& a = nodo(archivo);
  long long largo = static_cast<long long>(contenido.size());
  if (!hay_lugar_ext3(inodos_para(largo) - inodos_para(a.largo),
                      bloques_para(largo) - bloques_para(a.largo)) ||
      datos_para(largo) - a.datos > datos_libres()) {
    return Desenlace::kSinEspacio;
  }
  if (!bitacoras_libres()) return Desenlace::kBitacoraLlena;

  Nodo& n = nodo_mut(archivo);
  // The old continuation chain is released before the new one takes the lowest inodes.
  while (n.inodos.size() > 1) {
    inodo_usado_[static_cast<std::size_t>(n.inodos.back())] = false;
    --inodos_usados_;
    n.inodos.pop_back();
  }
  // n.largo still holds the old length, which keeps the block count right although the chain was
  // cut to one inode. Editing 600 bytes down to 300 goes from 3 inodes to 1 and then 2, and from
  // 10 blocks to 5.
  ajustar_cadena(n, largo);
  datos_usados_ += datos_para(largo) - n.datos;
  n.datos = datos_para(largo);
  n.contenido = contenido;
  anotar("Editar archivo", 0, ruta, "nuevo texto: " + escrito);
  return Desenlace::kHecho;
}

// Each folder line is followed at once by its contents. On EXT3 every folder visited also opens
// with its "." and ".." lines; FAT prints neither.
void Modelo::listar(int carpeta, const std::string& ruta, std::string& out) const {
  if (activa == Sistema::kExt3) {
    out += ruta + ".\n" + ruta + "..\n";
    for (int h : hijos_ext3(carpeta)) {
      out += ruta + nodo(h).nombre + "\n";
      if (nodo(h).carpeta) listar(h, ruta + nodo(h).nombre + "/", out);
    }
    return;
  }
  for (int h : hijos_fat(carpeta)) {
    out += ruta + nodo(h).nombre + "\n";
    if (nodo(h).carpeta) listar(h, ruta + nodo(h).nombre + "/", out);
  }
}

std::string Modelo::listado(int carpeta, const std::string& ruta) const {
  std::string out;
  listar(carpeta, ruta, out);
  return out;
}

void Modelo::buscar_en(int carpeta, const std::string& ruta, const std::string& nombre,
                       bool carpetas, std::string& out) const {
  // The EXT3 lines "." and ".." name folders and take part in the comparison.
  if (activa == Sistema::kExt3 && carpetas && (nombre == "." || nombre == "..")) {
    out += ruta + nombre + "\n";
  }
  // A matching folder is printed and still entered, so nested folders of the same name each give a
  // line.
  for (int h : hijos_activa(carpeta)) {
    if (nodo(h).nombre == nombre && nodo(h).carpeta == carpetas) out += ruta + nombre + "\n";
    if (nodo(h).carpeta) buscar_en(h, ruta + nodo(h).nombre + "/", nombre, carpetas, out);
  }
}

std::string Modelo::busqueda(int carpeta, const std::string& ruta, const std::string& nombre,
                             bool carpetas) const {
  std::string out;
  buscar_en(carpeta, ruta, nombre, carpetas, out);
  return out;
}

std::vector<int> Modelo::vivos() const {
  std::vector<int> v;
  for (int k = 0; k < cantidad_nodos(); ++k) {
    if (nodo(k).vivo) v.push_back(k);
  }
  return v;
}

// Walks from the root with a stack of pending folders. Keys are paths without a leading slash, and
// folders end in "/", so "a/" and "a/b" stand for a folder and the file in it.
Arbol Modelo::arbol() const {
  Arbol a;
  std::vector<std::pair<int, std::string>> pendientes{{0, ""}};
  while (!pendientes.empty()) {
    // Copied rather than referenced, because pop_back destroys the element.
    auto [k, prefijo] = pendientes.back();
    pendientes.pop_back();
    for (int h : nodo(k).hijos) {
      const Nodo& n = nodo(h);
      if (n.carpeta) {
        a[prefijo + n.nombre + "/"] = kCarpeta;
        pendientes.emplace_back(h, prefijo + n.nombre + "/");
      } else {
        a[prefijo + n.nombre] = n.contenido;
      }
    }
  }
  return a;
}

}  // namespace tovarn::prueba
