// A model of both partitions of a disk worked on through the navigators: the folder
// tree, the EXT3 inode numbering and room, the FAT table record numbering and room, and
// both journals, as every change is expected to leave them.
#pragma once

#include <string>
#include <vector>

#include "support/arbol_particiones.h"

namespace tovarn::prueba {

enum class Sistema { kExt3, kFat };

// How a change ended.
enum class Desenlace {
  kHecho,
  kNombreNoValido,  // the (first) name typed is refused
  kNuevoNoValido,   // a rename's new name is refused
  kEnUso,           // the name is taken in the folder (a pause follows)
  kCarpetaEnFat,    // a FAT folder of that name already lies at that depth
  kNoExiste,        // no entry of that name
  kOtroTipo,        // the entry is of the other kind
  kSinEspacio,      // a partition lacks room
  kBitacoraLlena,   // a journal lacks a slot
};

class Modelo {
 public:
  struct Nodo {
    std::string nombre;
    bool carpeta = false;
    std::string contenido;          // a file's text
    int padre = -1;                 // node of the holding folder
    std::vector<int> hijos;         // in the order of the EXT3 folder's lines
    std::vector<long long> inodos;  // the EXT3 inode chain, the entry's inode first
    long long largo = 0;            // length of the EXT3 content the chain holds
    long long tabla = 0;            // FAT table record (0 for the root)
    long long datos = 0;            // FAT data records of a file's chain
    long long nivel = 0;            // FAT depth (the root 0, its entries 1)
    bool vivo = true;
  };

  // A freshly partitioned disk of `megas` MB named `disco`.
  Modelo(const std::string& disco, int megas);

  Sistema activa = Sistema::kExt3;
  const std::string& disco() const { return disco_; }
  const Nodo& nodo(int k) const { return nodos_[static_cast<std::size_t>(k)]; }
  int cantidad_nodos() const { return static_cast<int>(nodos_.size()); }

  // A folder's entries as each navigator lists them: EXT3 in line order, FAT in table
  // record order.
  std::vector<int> hijos_ext3(int carpeta) const { return nodo(carpeta).hijos; }
  std::vector<int> hijos_fat(int carpeta) const;
  std::vector<int> hijos_activa(int carpeta) const {
    return activa == Sistema::kExt3 ? hijos_ext3(carpeta) : hijos_fat(carpeta);
  }
  // The entry of that name in the folder, or -1.
  int buscar(int carpeta, const std::string& nombre) const;
  // Whether a FAT folder of that name lies at that depth anywhere.
  bool carpeta_en_nivel(const std::string& nombre, long long nivel) const;

  // The changes, made in folder `carpeta` (or on file `archivo`) of the navigator whose
  // path is `ruta`, contents as typed. `eliminados` receives the deletion notices in the
  // order printed.
  Desenlace crear(int carpeta, bool es_carpeta, const std::string& nombre,
                  const std::string& contenido, const std::string& ruta);
  Desenlace eliminar(int carpeta, bool es_carpeta, const std::string& nombre,
                     const std::string& ruta, std::vector<std::string>& eliminados);
  Desenlace renombrar(int carpeta, const std::string& viejo, const std::string& nuevo,
                      const std::string& ruta);
  Desenlace editar(int archivo, const std::string& contenido, const std::string& ruta);

  // The read-only walks, as the active partition's navigator prints them.
  std::string listado(int carpeta, const std::string& ruta) const;
  std::string busqueda(int carpeta, const std::string& ruta, const std::string& nombre,
                       bool carpetas) const;

  // What the image must hold.
  Arbol arbol() const;
  std::string contenido_carpeta(int carpeta) const;
  const std::vector<Registro>& bitacora_ext3() const { return bitacora_ext3_; }
  const std::vector<Registro>& bitacora_fat() const { return bitacora_fat_; }
  long long inodos_libres() const { return n_ext3_ - inodos_usados_; }
  long long bloques_libres() const { return n_ext3_ - bloques_usados_; }
  long long tablas_libres() const { return n_fat_ - tablas_usadas_; }
  long long datos_libres() const { return n_fat_ - datos_usados_; }
  long long n_ext3() const { return n_ext3_; }
  long long n_fat() const { return n_fat_; }
  // Nodes in use, the root first.
  std::vector<int> vivos() const;

  long long montajes_ext3 = 0;
  long long montajes_fat = 0;

 private:
  Nodo& nodo_mut(int k) { return nodos_[static_cast<std::size_t>(k)]; }
  long long inodo_libre() const;
  long long tabla_libre() const;
  // Resizes a node's EXT3 chain for a content of `largo` characters: the tail released,
  // or the lowest free inodes appended one by one; blocks counted.
  void ajustar_cadena(Nodo& n, long long largo);
  void liberar_ext3(int k);
  void liberar_fat(int k);
  bool hay_lugar_ext3(long long inodos, long long bloques) const;
  bool bitacoras_libres() const;
  void anotar(const std::string& tipo, long long es_carpeta, const std::string& path,
              const std::string& contenido);
  void notas_ext3(int k, const std::string& path, std::vector<std::string>& out) const;
  void notas_fat(int k, const std::string& path, std::vector<std::string>& out) const;
  void listar(int carpeta, const std::string& ruta, std::string& out) const;
  void buscar_en(int carpeta, const std::string& ruta, const std::string& nombre, bool carpetas,
                 std::string& out) const;

  std::string disco_;
  long long n_ext3_ = 0;
  long long n_fat_ = 0;
  std::vector<Nodo> nodos_;
  std::vector<bool> inodo_usado_;
  std::vector<bool> tabla_usada_;
  long long inodos_usados_ = 0;
  long long bloques_usados_ = 0;
  long long tablas_usadas_ = 0;
  long long datos_usados_ = 0;
  std::vector<Registro> bitacora_ext3_;
  std::vector<Registro> bitacora_fat_;
};

// The rules of names and lengths the model shares with the dialogues. A text ends at
// its first NUL or byte 127, wherever the program measures it.
std::string hasta_el_fin(const std::string& texto);
bool nombre_valido(const std::string& nombre);
long long inodos_para(long long largo);
long long bloques_para(long long largo);
long long datos_para(long long largo);

}  // namespace tovarn::prueba
