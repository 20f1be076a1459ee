// Writing a random session: each action is chosen from the model's state, typed as the
// dialogues read it, and paired with the output the model expects.
#include "support/modelo_sesion.h"

#include <algorithm>

#include "support/azar.h"

namespace tovarn::prueba {

namespace {

const std::string kNoValido = "Nombre no valido (1 a 51 caracteres, sin '/')\n";
const std::string kEnUso =
    "*********\nEl nombre ya esta en uso!\n*********\nEnter para continuar\n";
const std::string kCarpetaEnFat =
    "¡Alerta RAID!\nYa existe una carpeta con ese nombre en el mismo nivel del sistema FAT\n";
const std::string kSinEspacio = "Error: no hay espacio suficiente en la particion\n";
const std::string kBitacoraLlena = "Error: la bitacora esta llena\n";
const std::string kInicioFat = "\nInicio de sistema de archivos FAT...\n";
const std::string kProbar = "Probar de nuevo?\n1. Si\n2. No\n";

class Generador {
 public:
  Generador(Clase clase, std::uint64_t semilla, int pasos, const OpcionesSesion& opciones)
      : clase_(clase),
        azar_(semilla * 0x100000001b3ULL + static_cast<std::uint64_t>(clase)),
        pasos_(pasos),
        megas_(opciones.megas > 0 ? opciones.megas : megas(clase, semilla)),
        con_tramos_(opciones.tramos),
        modelo_(disco_, megas_) {}

  Sesion correr();

 private:
  static int megas(Clase clase, std::uint64_t semilla) {
    if (clase == Clase::kLlenado || clase == Clase::kBitacora || clase == Clase::kCarpetas)
      return 4;
    if (semilla % 20 == 7) return 128;
    return semilla % 3 == 0 ? 8 : 4;
  }

  void teclear(const std::string& t) { entrada_ += t; }
  // Closes the piece of input typed since the last one.
  void tramo(Tramo::Tipo tipo) {
    if (con_tramos_) {
      tramos_.push_back(
          {tipo, entrada_.size(), marcas_.size(), modelo_.activa, modelo_.arbol(), paso_});
    }
  }
  void esperar(const std::string& texto) { marcas_.push_back({texto, paso_}); }
  int carpeta() const { return pila_.back(); }
  const std::string& ruta() const { return rutas_.back(); }
  bool ext3() const { return modelo_.activa == Sistema::kExt3; }
  std::vector<int> hijos() const { return modelo_.hijos_activa(carpeta()); }
  // The number of the first option after the entries (Crear directorio).
  int primera() const { return static_cast<int>(hijos().size()) + (ext3() ? 3 : 1); }
  int regresar() const { return primera() + (ext3() ? 10 : 8); }
  // The option that enters entry h of the current folder.
  int opcion_de(int h) const {
    std::vector<int> v = hijos();
    int pos = static_cast<int>(std::find(v.begin(), v.end(), h) - v.begin());
    return pos + (ext3() ? 3 : 1);
  }
  void opcion(int n) { teclear(std::to_string(n) + "\n"); }
  // A folder view's choice, now and then typed as "%d" scanning also takes it.
  void elegir(int n);
  // A user name or password, now and then after a word too long for its field.
  void credencial(const std::string& palabra);

  // A disk to fill goes on until room has run out a few times (within bounds).
  bool falta_llenar(int i) const {
    bool llenar = clase_ == Clase::kLlenado || clase_ == Clase::kCarpetas;
    return llenar && cuentas_.sin_espacio < 5 && i < 3 * pasos_;
  }
  void proteccion();
  void entre_montajes();
  void cortar();
  void esperar_vista();
  bool montar();
  void desmontar();
  void dialogo_login(bool al_montar, bool& exito);
  void login_espejo();
  void desenlace_comun(Desenlace d);
  // The outcome of a create or an edit: a refusal, or the mirror's login and `exito`.
  void terminar(Desenlace d, const std::string& exito);

  void accion();
  void crear_carpeta();
  void crear_archivo();
  void eliminar(bool es_carpeta);
  void renombrar();
  void abrir_archivo();
  void entrar();
  void salir();
  void listar();
  void buscar();
  void especial();

  std::string nombre_nuevo();
  std::string nombre_existente(bool es_carpeta);
  std::string nombre_raro();
  std::string contenido();
  std::string palabra(int minimo, int maximo, const std::string& letras);

  Clase clase_;
  Azar azar_;
  int pasos_;
  std::string disco_ = "estres";
  int megas_;
  bool con_tramos_;
  Modelo modelo_;
  std::string entrada_;
  std::vector<Marca> marcas_;
  std::string paso_ = "inicio";
  Cuentas cuentas_;
  std::vector<int> pila_;
  std::vector<std::string> rutas_;
  bool login_ = false;
  std::string usuario_;
  std::string clave_;
  // Where the input may end: after each action, with the disk that action left.
  struct Corte {
    std::size_t entrada;
    std::size_t marcas;
    Modelo modelo;
    Cuentas cuentas;
  };
  std::vector<Corte> cortes_;
  std::vector<Tramo> tramos_;
};

void Generador::elegir(int n) {
  std::string numero = std::to_string(n);
  switch (azar_.entre(0, 19)) {
    case 0:
      teclear("  " + numero + "\n");
      break;
    case 1:
      teclear("+0" + numero + "\n");
      break;
    case 2:  // one stray character, then the number
      teclear("x" + numero + "\n");
      esperar("Error, ingrese numero: \n");
      break;
    case 3:  // a line of letters: one complaint per letter, then the next line's number
      teclear("abc\n" + numero + "\n");
      esperar("Error, ingrese numero: \nError, ingrese numero: \nError, ingrese numero: \n");
      break;
    default:
      opcion(n);
  }
}

void Generador::credencial(const std::string& palabra_escrita) {
  if (azar_.prob(10)) {
    teclear(palabra(52, 60, "qrstuvw") + "\n");
    esperar("Maximo 51 caracteres\n");
  }
  teclear(palabra_escrita + "\n");
}

std::string Generador::palabra(int minimo, int maximo, const std::string& letras) {
  std::string p;
  long long n = azar_.entre(minimo, maximo);
  for (long long i = 0; i < n; ++i) {
    p +=
        letras[static_cast<std::size_t>(azar_.entre(0, static_cast<long long>(letras.size()) - 1))];
  }
  return p;
}

// Names that collide often, long ones up to the limit (counted in bytes, "ñ" taking two),
// the odd characters a name may hold, and the refused ones.
std::string Generador::nombre_raro() {
  switch (azar_.entre(0, 7)) {
    case 0:
      return azar_.prob(50) ? "." : "..";
    case 1: {  // exactly 51 bytes
      std::string n;
      for (long long i = azar_.entre(0, 20); i > 0; --i) n += "ñ";
      int resto = 51 - static_cast<int>(n.size());
      return n + palabra(resto, resto, "xyz");
    }
    case 2:  // 52 bytes and more
      return palabra(52, 70, "abcdefghij");
    case 3: {  // 26 "ñ": 52 bytes, 26 characters
      std::string n;
      for (int i = 0; i < 26; ++i) n += "ñ";
      return n;
    }
    case 4:
      return azar_.uno(std::vector<std::string>{"/", "a/b", "/x", "x/", "//"});
    case 5:
      return azar_.uno(std::vector<std::string>{"...", ".a", "a.", "%s%n", "%d", "-1", "0", "é",
                                                "a\x7f", std::string("b\0c", 3)});
    case 6:
      return palabra(40, 51, "abcdefghijklmnopqrstuvwxyz0123456789_-.");
    default:
      return palabra(1, 6, "abcdefgh") + "%";
  }
}

std::string Generador::nombre_nuevo() {
  if (clase_ == Clase::kProfunda && azar_.prob(70)) {
    return palabra(30, 51, "abcdefghijklmnopqrstuvwxyz0123456789");
  }
  if (clase_ == Clase::kCarpetas && azar_.prob(85)) {
    return palabra(30, 51, "abcdefghijklmnopqrstuvwxyz");
  }
  int r = static_cast<int>(azar_.entre(1, 100));
  if (r <= 12) return nombre_raro();
  if (r <= 20) {
    // A folder name used elsewhere at the depth of the new entry.
    std::vector<std::string> otros;
    long long nivel = modelo_.nodo(carpeta()).nivel + 1;
    for (int k : modelo_.vivos()) {
      const auto& n = modelo_.nodo(k);
      if (k != 0 && n.carpeta && n.nivel == nivel && n.padre != carpeta())
        otros.push_back(n.nombre);
    }
    if (!otros.empty()) return azar_.uno(otros);
  }
  if (r <= 28 && !hijos().empty()) return modelo_.nodo(azar_.uno(hijos())).nombre;
  if (r <= 36) return palabra(20, 51, "abcdefghijklmnopqrstuvwxyz");
  return palabra(1, 4, "abcdefghijk");
}

std::string Generador::nombre_existente(bool es_carpeta) {
  std::vector<int> mismos;
  std::vector<int> otros;
  for (int h : hijos()) (modelo_.nodo(h).carpeta == es_carpeta ? mismos : otros).push_back(h);
  int r = static_cast<int>(azar_.entre(1, 100));
  if (r <= 70 && !mismos.empty()) return modelo_.nodo(azar_.uno(mismos)).nombre;
  if (r <= 80 && !otros.empty()) return modelo_.nodo(azar_.uno(otros)).nombre;
  if (r <= 90) return nombre_raro();
  return palabra(1, 4, "abcdefghijk");
}

std::string Generador::contenido() {
  long long largo = 0;
  int r = static_cast<int>(azar_.entre(1, 100));
  if (clase_ == Clase::kLlenado) {
    largo = r <= 80 ? azar_.entre(200, 600) : azar_.entre(0, 80);
  } else if (clase_ == Clase::kBitacora || clase_ == Clase::kCarpetas) {
    largo = azar_.entre(0, 40);
  } else if (r <= 5) {
    largo = 0;
  } else if (r <= 50) {
    largo = azar_.entre(1, 64);
  } else if (r <= 85) {
    largo = azar_.entre(50, 300);
  } else if (r <= 97) {
    largo = azar_.entre(250, 600);
  } else {
    largo = azar_.entre(640, 2000);  // longer than any fixed line buffer would hold
  }
  std::string c;
  while (static_cast<long long>(c.size()) < largo) {
    if (azar_.prob(3)) {
      c += azar_.prob(50) ? "ñ" : "%s";
    } else if (azar_.prob(1) && azar_.prob(20)) {
      c += azar_.prob(50) ? '\x7f' : '\0';  // the content ends here where it is measured
    } else {
      c += static_cast<char>(azar_.entre(32, 126));
    }
  }
  return c;
}

void Generador::esperar_vista() {
  std::string v = "\nSistema de archivos " + std::string(ext3() ? "EXT3" : "FAT") + "\n" + ruta() +
                  "\nOpciones:\n";
  int k = 1;
  if (ext3()) {
    v += "1. .\n2. ..\n";
    k = 3;
  }
  for (int h : hijos()) v += std::to_string(k++) + ". " + modelo_.nodo(h).nombre + "\n";
  v += "\nDirectorios\n" + std::to_string(k) + ". Crear directorio\n";
  esperar(v);
}

// The FAT login: unprotected it asks nothing; protected it asks the user and password,
// now and then after a wrong try. At mount a wrong try may end the mount.
void Generador::dialogo_login(bool al_montar, bool& exito) {
  exito = false;
  for (;;) {
    esperar(kInicioFat);
    if (usuario_.empty()) {
      esperar("Iniciando...\n");
      exito = true;
      return;
    }
    for (;;) {
      esperar("Escriba nombre de usuario:\n");
      if (!azar_.prob(20)) {
        credencial(usuario_);
        esperar("Password:\n");
        credencial(clave_);
        esperar("Autentificado correctamente\nIniciando...\n");
        exito = true;
        return;
      }
      bool mal_usuario = azar_.prob(50);
      credencial(mal_usuario ? usuario_ + "x" : usuario_);
      esperar("Password:\n");
      credencial(clave_ + "y");
      esperar(mal_usuario ? "Usuario incorrecto\n" : "Password incorrecto\n");
      esperar(kProbar);
      if (azar_.prob(10)) {
        teclear("3\n");
        esperar("Error\n" + kProbar);
      }
      bool otra_vez = azar_.prob(70);
      teclear(otra_vez ? "1\n" : "2\n");
      if (otra_vez) continue;
      esperar("Cerrando Sistema de archivos FAT...\n");
      if (al_montar) return;
      break;  // the mirror's login is asked again until it succeeds
    }
  }
}

void Generador::login_espejo() {
  if (!ext3() || login_) return;
  bool exito = false;
  dialogo_login(false, exito);
  login_ = true;
}

bool Generador::montar() {
  paso_ = "montar";
  opcion(1);
  login_ = false;
  if (ext3()) {
    ++modelo_.montajes_ext3;
  } else {
    bool exito = false;
    dialogo_login(true, exito);
    if (!exito) return false;
    ++modelo_.montajes_fat;
    login_ = true;
  }
  pila_ = {0};
  rutas_ = {disco_ + "://"};
  esperar_vista();
  return true;
}

void Generador::desmontar() {
  while (!pila_.empty()) salir();
  esperar("Opciones de disco:\n");
}

void Generador::salir() {
  paso_ = "regresar de " + ruta();
  elegir(regresar());
  pila_.pop_back();
  rutas_.pop_back();
  if (!pila_.empty()) esperar_vista();
}

void Generador::entrar() {
  std::vector<int> carpetas;
  for (int h : hijos()) {
    if (modelo_.nodo(h).carpeta) carpetas.push_back(h);
  }
  if (carpetas.empty()) return;
  int h = azar_.uno(carpetas);
  paso_ = "entrar en " + ruta() + modelo_.nodo(h).nombre;
  elegir(opcion_de(h));
  pila_.push_back(h);
  rutas_.push_back(ruta() + modelo_.nodo(h).nombre + "/");
  esperar_vista();
}

void Generador::crear_carpeta() {
  std::string nombre = nombre_nuevo();
  paso_ = "crear carpeta '" + nombre + "' en " + ruta();
  elegir(primera());
  teclear(nombre + "\n");
  Desenlace d = modelo_.crear(carpeta(), true, nombre, "", ruta());
  if (d == Desenlace::kEnUso) teclear("\n");
  if (d == Desenlace::kSinEspacio || d == Desenlace::kBitacoraLlena || d == Desenlace::kHecho) {
    esperar("Guardando...\n");
  }
  terminar(d, "Se creo el directorio exitosamente\n");
  esperar_vista();
}

void Generador::crear_archivo() {
  std::string nombre = nombre_nuevo();
  std::string texto = contenido();
  paso_ = "crear archivo '" + nombre + "' en " + ruta();
  elegir(primera() + 4);
  teclear(nombre);
  Desenlace d = modelo_.crear(carpeta(), false, nombre, texto, ruta());
  if (d == Desenlace::kNombreNoValido || d == Desenlace::kEnUso) {
    teclear(d == Desenlace::kEnUso ? "\n\n" : "\n");
  } else {
    // Now and then the content follows the name on its line, after one blank.
    teclear((azar_.prob(10) ? " " : "\n") + texto + "\n");
    esperar("Ingrese contenido:\n");
  }
  terminar(d, "Se creo el archivo exitosamente\n");
  esperar_vista();
}

void Generador::eliminar(bool es_carpeta) {
  std::string nombre = nombre_existente(es_carpeta);
  paso_ = std::string(es_carpeta ? "eliminar carpeta '" : "eliminar archivo '") + nombre + "' en " +
          ruta();
  elegir(primera() + (es_carpeta ? 1 : 5));
  teclear(nombre + "\n");
  std::vector<std::string> notas;
  Desenlace d = modelo_.eliminar(carpeta(), es_carpeta, nombre, ruta(), notas);
  if (d != Desenlace::kNombreNoValido) {
    esperar(es_carpeta ? "Eliminando directorio...\n" : "Eliminando archivo...\n");
  }
  // Past the room check the mirror's login comes first, found or not.
  if (d == Desenlace::kNoExiste || d == Desenlace::kOtroTipo || d == Desenlace::kHecho) {
    login_espejo();
  }
  if (d == Desenlace::kNoExiste)
    esperar(es_carpeta ? "Directorio no existe\n" : "Archivo no existe\n");
  if (d == Desenlace::kOtroTipo) {
    esperar(es_carpeta ? "La seleccion es un archivo, ERROR!\n"
                       : "La seleccion es una carpeta, ERROR!\n");
  }
  if (d == Desenlace::kHecho) {
    std::string todas;
    for (const std::string& n : notas) todas += n;
    esperar(todas + (es_carpeta ? "Se elimino la carpeta correctamente\n"
                                : "Se elimino el archivo correctamente\n"));
  }
  desenlace_comun(d);
  esperar_vista();
}

void Generador::renombrar() {
  std::string viejo = nombre_existente(false);
  std::string nuevo = nombre_nuevo();
  paso_ = "renombrar '" + viejo + "' a '" + nuevo + "' en " + ruta();
  elegir(primera() + 6);
  teclear(viejo + "\n");
  Desenlace d = modelo_.renombrar(carpeta(), viejo, nuevo, ruta());
  if (d != Desenlace::kNombreNoValido) teclear(nuevo + "\n");
  if (d == Desenlace::kEnUso) teclear("\n");
  if (d == Desenlace::kNuevoNoValido) esperar(kNoValido);
  bool sigue = d == Desenlace::kNoExiste || d == Desenlace::kOtroTipo || d == Desenlace::kHecho ||
               d == Desenlace::kSinEspacio || d == Desenlace::kBitacoraLlena;
  if (sigue) esperar("Renombrando archivo...\n");
  // Past the room check the mirror's login comes first, found or not.
  if (d == Desenlace::kNoExiste || d == Desenlace::kOtroTipo || d == Desenlace::kHecho) {
    login_espejo();
  }
  if (d == Desenlace::kNoExiste) esperar("Archivo no existe\n");
  if (d == Desenlace::kOtroTipo) esperar("La seleccion es una carpeta, ERROR!\n");
  if (d == Desenlace::kHecho) esperar("Se renombro el archivo correctamente\n");
  desenlace_comun(d);
  esperar_vista();
}

void Generador::abrir_archivo() {
  std::vector<int> archivos;
  for (int h : hijos()) {
    if (!modelo_.nodo(h).carpeta) archivos.push_back(h);
  }
  if (archivos.empty()) return;
  int h = azar_.uno(archivos);
  std::string ruta_archivo = ruta() + modelo_.nodo(h).nombre;
  paso_ = "abrir " + ruta_archivo;
  elegir(opcion_de(h));
  esperar("\nSistema de archivos " + std::string(ext3() ? "EXT3" : "FAT") + "\n" + ruta_archivo +
          "\nContenido:\n----------\n\n" + modelo_.nodo(h).contenido + "\n\n----------\n");
  if (azar_.prob(25)) {
    opcion(2);
    esperar("Regresando...\n");
  } else {
    std::string texto = contenido();
    paso_ = "editar " + ruta_archivo;
    opcion(1);
    teclear(texto + "\n");
    esperar("Ingrese nuevo contenido:\n");
    Desenlace d = modelo_.editar(h, texto, ruta_archivo);
    terminar(d, "Archivo editado correctamente\n");
  }
  esperar_vista();
}

void Generador::listar() {
  paso_ = "listar " + ruta();
  elegir(primera() + 2);
  esperar("\n::::::Directorio recursivo::::::\n\n" + modelo_.listado(carpeta(), ruta()) +
          "\n\n::::::::::::\n");
  esperar_vista();
}

void Generador::buscar() {
  bool carpetas = azar_.prob(50);
  std::string nombre = azar_.prob(70) ? nombre_existente(carpetas) : nombre_nuevo();
  if (azar_.prob(5)) nombre = palabra(640, 900, "abc");
  paso_ =
      std::string("buscar ") + (carpetas ? "carpeta '" : "archivo '") + nombre + "' en " + ruta();
  elegir(primera() + (carpetas ? 3 : 7));
  teclear(nombre + "\n");
  esperar("Buscando...\n::::::::::\n\n" + modelo_.busqueda(carpeta(), ruta(), nombre, carpetas) +
          "\n::::::::::\n...finalizado\n");
  esperar_vista();
}

// The rest of the menus: numbers outside the menu, the "." and ".." lines, the path
// trace and the block display (their output is left to their own tests).
void Generador::especial() {
  paso_ = "especial en " + ruta();
  int r = static_cast<int>(azar_.entre(1, ext3() ? 4 : 1));
  if (r == 1) {
    // Numbers beyond an int read as its nearest bound; a lone sign reads 0.
    const std::vector<std::string> fuera{"0", "-", "-7", "99999999999", "-99999999999"};
    teclear(azar_.prob(50) ? azar_.uno(fuera) + "\n"
                           : std::to_string(regresar() + azar_.entre(1, 3)) + "\n");
    esperar("Seleccione una opcion valida\n");
    return;
  }
  if (r == 2) {
    elegir(static_cast<int>(azar_.entre(1, 2)));
    esperar("¡Alerta RAID!\nDireccion no compatible con sistema FAT\n");
  } else if (r == 3) {
    elegir(primera() + 8);
    std::string camino = hijos().empty() ? "." : modelo_.nodo(azar_.uno(hijos())).nombre;
    teclear(camino + "\n");
    esperar("Analizando...\n::::::::::\n\n");
  } else {
    opcion(primera() + 9);
    teclear(azar_.prob(30) ? "0\n-3\n" : "");
    teclear(azar_.prob(20) ? "99999999999\n"
                           : std::to_string(azar_.entre(1, modelo_.n_ext3() + 5)) + "\n");
    esperar("Analizando...\n::::::::::\n\n");
  }
  esperar_vista();
}

void Generador::desenlace_comun(Desenlace d) {
  switch (d) {
    case Desenlace::kNombreNoValido:
      esperar(kNoValido);
      ++cuentas_.rechazos;
      break;
    case Desenlace::kEnUso:
      esperar(kEnUso);
      ++cuentas_.rechazos;
      break;
    case Desenlace::kCarpetaEnFat:
      esperar(kCarpetaEnFat);
      ++cuentas_.rechazos;
      break;
    case Desenlace::kSinEspacio:
      esperar(kSinEspacio);
      ++cuentas_.rechazos;
      ++cuentas_.sin_espacio;
      break;
    case Desenlace::kBitacoraLlena:
      esperar(kBitacoraLlena);
      ++cuentas_.rechazos;
      ++cuentas_.bitacora_llena;
      break;
    case Desenlace::kHecho:
      ++cuentas_.cambios;
      break;
    default:
      break;
  }
}

void Generador::terminar(Desenlace d, const std::string& exito) {
  desenlace_comun(d);
  if (d != Desenlace::kHecho) return;
  login_espejo();
  esperar(exito);
}

void Generador::accion() {
  ++cuentas_.pasos;
  int profundidad = static_cast<int>(pila_.size()) - 1;
  int r = static_cast<int>(azar_.entre(1, 100));
  if (clase_ == Clase::kLlenado) {
    if (r <= 64) return crear_archivo();
    if (r <= 70) return crear_carpeta();
    if (r <= 75) return eliminar(false);
    if (r <= 76) return eliminar(true);
    if (r <= 86) return abrir_archivo();
    if (r <= 93) return entrar();
    if (r <= 97 && profundidad > 0) return salir();
    return renombrar();
  }
  if (clase_ == Clase::kBitacora) {
    // Cheap changes that keep room free: many small files made and deleted.
    if (r <= 40) return crear_archivo();
    if (r <= 75) return eliminar(false);
    if (r <= 85) return renombrar();
    if (r <= 95) return abrir_archivo();
    return crear_carpeta();
  }
  if (clase_ == Clase::kCarpetas) {
    // Folders take EXT3 blocks and no FAT data: the EXT3 side runs out first.
    if (r <= 75) return crear_carpeta();
    if (r <= 83) return entrar();
    if (r <= 86 && profundidad > 0) return salir();
    if (r <= 92) return crear_archivo();
    if (r <= 93) return eliminar(azar_.prob(50));
    if (r <= 97) return renombrar();
    return abrir_archivo();
  }
  if (clase_ == Clase::kProfunda) {
    // Long names ever deeper: paths past what the journal's path field holds.
    if (r <= 30) return crear_carpeta();
    if (r <= 60) return entrar();
    if (r <= 72) return crear_archivo();
    if (r <= 80) return renombrar();
    if (r <= 90) return abrir_archivo();
    if (r <= 92) return listar();
    if (r <= 94) return buscar();
    if (r <= 96 && profundidad > 0) return salir();
    return eliminar(azar_.prob(30));
  }
  bool hondo = profundidad >= 6;
  if (r <= 20) return crear_archivo();
  if (r <= 32) return crear_carpeta();
  if (r <= 44) return hondo ? salir() : entrar();
  if (r <= 52 && profundidad > 0) return salir();
  if (r <= 60) return eliminar(false);
  if (r <= 65) return eliminar(true);
  if (r <= 73) return renombrar();
  if (r <= 84) return abrir_archivo();
  if (r <= 88) return listar();
  if (r <= 92) return buscar();
  return especial();
}

// The FAT protection question of the formatter: none, or a user and password.
void Generador::proteccion() {
  usuario_.clear();
  clave_.clear();
  if (clase_ != Clase::kBitacora && azar_.prob(30)) {
    usuario_ = palabra(1, 8, "abcdefgh");
    clave_ = palabra(1, 8, "12345678");
    teclear("1\n");
    credencial(usuario_);
    credencial(clave_);
  } else {
    teclear("2\n");
  }
}

// Between two mounts: the partitions' roles swapped, or both laid out again empty.
void Generador::entre_montajes() {
  if (azar_.prob(40)) {
    paso_ = "cambiar la particion activa";
    teclear("5\n");
    esperar("Editando gestor de arranque...\nFinalizado...\n");
    modelo_.activa = ext3() ? Sistema::kFat : Sistema::kExt3;
    tramo(Tramo::Tipo::kArranque);
  }
  if (clase_ != Clase::kLlenado && clase_ != Clase::kBitacora && clase_ != Clase::kCarpetas &&
      azar_.prob(10)) {
    paso_ = "formatear las particiones";
    teclear("3\n1\n");
    proteccion();
    esperar("\nParticiones formateadas\n");
    Sistema activa = modelo_.activa;
    modelo_ = Modelo(disco_, megas_);
    modelo_.activa = activa;
    tramo(Tramo::Tipo::kFormato);
  }
}

Sesion Generador::correr() {
  paso_ = "crear el disco";
  teclear("1\n" + disco_ + "\n" + std::to_string(megas_) + "\n");
  esperar("Disco " + disco_ + " creado exitosamente\n");
  teclear("2\n1\n");

  paso_ = "crear particiones";
  bool fat_primero = clase_ == Clase::kFat ||
                     (clase_ != Clase::kExt3 && clase_ != Clase::kExt3Cambiada && azar_.prob(50));
  teclear(fat_primero ? "2\n2\n" : "2\n1\n");
  proteccion();
  esperar("\nParticiones creadas\n");
  modelo_.activa = fat_primero ? Sistema::kFat : Sistema::kExt3;
  if (clase_ == Clase::kExt3Cambiada) {
    teclear("5\n");
    esperar("Editando gestor de arranque...\nFinalizado...\n");
    modelo_.activa = Sistema::kFat;
  }
  tramo(Tramo::Tipo::kPreparacion);

  bool una_vez =
      clase_ == Clase::kBitacora || clase_ == Clase::kProfunda || clase_ == Clase::kCarpetas;
  int montajes = una_vez ? 1 : static_cast<int>(azar_.entre(1, 3));
  for (int m = 0; m < montajes; ++m) {
    if (m > 0) entre_montajes();
    for (;;) {
      bool montado = montar();
      tramo(Tramo::Tipo::kMontaje);
      if (montado) break;
      // A login given up at mount: the disk menu is back, and the user mounts again.
    }
    for (int i = 0; i < pasos_ / montajes || falta_llenar(i); ++i) {
      long long cambios = cuentas_.cambios;
      accion();
      cortes_.push_back({entrada_.size(), marcas_.size(), modelo_, cuentas_});
      tramo(cuentas_.cambios > cambios ? Tramo::Tipo::kCambio : Tramo::Tipo::kAccion);
    }
    desmontar();
    tramo(Tramo::Tipo::kMontaje);
  }
  paso_ = "salir";
  teclear("9\n2\n3\n");
  esperar("Apagando el sistema... \n");
  tramo(Tramo::Tipo::kSalida);
  if (clase_ == Clase::kCorte && !cortes_.empty()) cortar();
  return Sesion{disco_, entrada_, marcas_, modelo_, cuentas_, tramos_};
}

// The input ends after a random action: the program must end there, at once and with
// status 0, leaving the disk as that action left it. Half the time a last line that
// holds text lacks its line end, which still counts as a line; the view after that
// action is then not awaited, since a pause that reads past the end ends the run
// before showing it.
void Generador::cortar() {
  std::size_t k =
      static_cast<std::size_t>(azar_.entre(0, static_cast<long long>(cortes_.size()) - 1));
  const Corte& c = cortes_[k];
  entrada_.resize(c.entrada);
  modelo_ = c.modelo;
  cuentas_ = c.cuentas;
  std::size_t marcas = c.marcas;
  // An empty last line has nothing left once its line end goes: that read finds the end.
  bool ultima_con_texto = entrada_.size() >= 2 && entrada_[entrada_.size() - 2] != '\n';
  if (ultima_con_texto && azar_.prob(50)) {
    entrada_.pop_back();
    // The marks up to the last action that typed less (some actions type nothing).
    marcas = 0;
    for (std::size_t j = k; j-- > 0;) {
      if (cortes_[j].entrada < c.entrada) {
        marcas = cortes_[j].marcas;
        break;
      }
    }
  }
  marcas_.resize(marcas);
  paso_ = "fin de la entrada";
  esperar("\nTovarn 51493 OS \n\nApagando el sistema... \n");
}

}  // namespace

const char* nombre_clase(Clase c) {
  switch (c) {
    case Clase::kExt3:
      return "ext3";
    case Clase::kFat:
      return "fat";
    case Clase::kExt3Cambiada:
      return "ext3_cambiada";
    case Clase::kLlenado:
      return "llenado";
    case Clase::kBitacora:
      return "bitacora";
    case Clase::kProfunda:
      return "profunda";
    case Clase::kCorte:
      return "corte";
    case Clase::kCarpetas:
      return "carpetas";
  }
  return "?";
}

Sesion generar_sesion(Clase clase, std::uint64_t semilla, int pasos,
                      const OpcionesSesion& opciones) {
  return Generador(clase, semilla, pasos, opciones).correr();
}

}  // namespace tovarn::prueba
