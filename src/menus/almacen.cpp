// The disk store: creating a disk image and listing the images to open one.
#include <dirent.h>

#include <string>
#include <vector>

#include "disco/disco_abierto.h"
#include "menus/menu_disco.h"
#include "menus/ayudas.h"
#include "registros/disco.h"
#include "imagen/errores.h"
#include "menus/menu_principal.h"

namespace tovarn {

namespace {

constexpr int kTamanoMinimo = 4;
constexpr int kTamanoMaximo = 128;

std::string pedir_nombre(Consola& c) {
  for (;;) {
    std::string nombre = c.leer_palabra();
    if (nombre_de_disco_valido(nombre)) return nombre;
    c.linea("Nombre no valido (1 a 50 caracteres, sin '/')");
    c.linea("nombre (max 50 caracteres):");
  }
}

// True when the user agrees to replace the disk that already has this name.
bool confirmar_reemplazo(Consola& c) {
  for (;;) {
    c.linea("Ya existe un disco con ese nombre. Desea reemplazarlo?");
    c.linea("1. Si");
    c.linea("2. No");
    switch (c.leer_numero()) {
      case 1:
        return true;
      case 2:
        c.linea("Regresando...");
        return false;
      default:
        c.linea("Error");
    }
  }
}

// The size dialogue: only a size from 4 to 128 that is a multiple of 4 leaves it.
int pedir_tamano(Consola& c) {
  constexpr const char* kReintento = "Error, ingrese numero:.. ";
  c.linea("tamaño en MB (max 7 numeros, multiplo de 4):");
  for (;;) {
    int tamano = c.leer_numero(kReintento);
    while (tamano > kTamanoMaximo || tamano < kTamanoMinimo) {
      c.linea(tamano > kTamanoMaximo ? "¡tamaño mayor a 128mb!" : "¡tamaño menor a 4mb!");
      c.linea("tamaño en MB (max 7 numeros):");
      tamano = c.leer_numero(kReintento);
    }
    if (tamano % 4 == 0) return tamano;
    c.linea("Error ingrese un multiplo de 4.. ");
  }
}

// The names in the store, in the order the platform returns them, "." and ".." left out.
std::vector<std::string> nombres_del_almacen() {
  std::vector<std::string> nombres;
  DIR* d = ::opendir(sistema);
  if (d == nullptr) return nombres;
  while (const dirent* di = ::readdir(d)) {
    std::string nombre = di->d_name;
    if (nombre != "." && nombre != "..") nombres.push_back(nombre);
  }
  ::closedir(d);
  return nombres;
}

}  // namespace

void crear_disco(Contexto& ctx) {
  Consola& c = ctx.consola;
  c.salto();
  c.linea(kLineaEstrellas);
  c.linea("CREAR DISCO");
  c.linea(kLineaEstrellas);
  c.linea("nombre (max 50 caracteres):");
  std::string nombre = pedir_nombre(c);
  set_disco(ctx, nombre);
  const std::string ruta = ctx.g.directorio;

  // A disk being replaced is held until it has been made anew, so that no disk menu
  // can open it meanwhile; one that is open elsewhere is left alone.
  Reserva reserva;
  if (ctx.entorno.existe(ruta)) {
    if (!confirmar_reemplazo(c)) return;
    reserva = ctx.entorno.reservar(ruta);
    if (reserva.estado == EstadoReserva::kEnUso) {
      c.escribir(formato("Error: el disco %s esta en uso por otro proceso\n", nombre.c_str()));
      return;
    }
  }

  int tamano = pedir_tamano(c);
  Disco disco;
  disco.poner(Disco::nombre, nombre);
  disco.poner(Disco::tamano, tamano);
  disco.poner(Disco::particiones, "0");
  disco.poner(Disco::inicio_mbr, "79");

  c.linea("Creando disco...");
  bool creado = ctx.entorno.crear(ruta, static_cast<std::uint64_t>(tamano) << 20);
  if (creado) {
    try {
      // Its header is the new disk's first action, on its first opening.
      DiscoAbierto abierto(ctx.entorno, nombre);
      abierto.imagen().escribir_registro(0, disco);
    } catch (const DiscoDanado&) {
      creado = false;
    }
  }
  if (!creado) {
    c.escribir(formato("Error: no se pudo crear el disco %s\n", nombre.c_str()));
    return;
  }
  // The zero fill's counter ends where the block-by-block fill would leave it.
  ctx.g.ifor = tamano * 1024;
  c.escribir(formato("Disco %s creado exitosamente\n", nombre.c_str()));
}

void listar_discos(Contexto& ctx) {
  Consola& c = ctx.consola;
  for (;;) {
    c.salto();
    c.linea(kLineaEstrellas);
    c.linea("LISTA DE DISCOS");
    c.linea(kLineaEstrellas);
    // The names are taken once per showing, so the disk opened is the one listed
    // under the chosen number whatever the disk menu does to the store.
    std::vector<std::string> nombres = nombres_del_almacen();
    if (nombres.empty()) {
      c.linea("¡No ha creado ningun disco en el sistema!");
      return;
    }
    c.linea("Seleccione el disco duro a montar:");
    const int n = static_cast<int>(nombres.size());
    for (int i = 0; i < n; ++i) {
      c.escribir(formato("%d. %s\n", i + 1, nombres[static_cast<std::size_t>(i)].c_str()));
    }
    c.escribir(formato("%d. Regresar\n", n + 1));
    int eleccion = c.leer_numero();
    if (eleccion >= 1 && eleccion <= n) {
      entrar_al_disco(ctx, nombres[static_cast<std::size_t>(eleccion - 1)]);
    } else if (eleccion == n + 1) {
      c.linea("Regresando...");
      return;
    } else {
      c.linea("Error");
    }
  }
}

}  // namespace tovarn
