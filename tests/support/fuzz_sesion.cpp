// Running one fuzzing session on the disk menu and checking what it left.
#include "support/fuzz_sesion.h"

#include <exception>
#include <sstream>

#include "consola/consola.h"
#include "imagen/errores.h"
#include "menus/contexto.h"
#include "menus/menu_disco.h"
#include "menus/verificar.h"
#include "support/fuzz_directorio.h"

namespace tovarn::prueba {

namespace {

bool termina_con(std::string_view texto, std::string_view final) {
  return texto.size() >= final.size() && texto.substr(texto.size() - final.size()) == final;
}

}  // namespace

void cargar_imagen(EntornoMemoria& entorno, const std::vector<unsigned char>& bytes) {
  entorno.bytes(kRutaFuzz) = bytes;
}

SesionFuzz correr_sesion(EntornoMemoria& entorno, std::string_view entrada) {
  std::ostringstream salida;
  return correr_sesion(entorno, entorno, entrada, salida);
}

SesionFuzz correr_sesion(EntornoImagenes& entorno, EntornoMemoria& memoria,
                         std::string_view entrada, std::ostringstream& out) {
  SesionFuzz r;
  const std::size_t tamano = memoria.bytes(kRutaFuzz).size();
  std::istringstream in{std::string(entrada.substr(0, kMaxEntradaFuzz))};
  Consola consola(in, out);
  Contexto ctx(consola, entorno);
  try {
    for (int vuelta = 0; vuelta < kMaxVueltasMenu; ++vuelta) {
      entrar_al_disco(ctx, kDiscoFuzz);
      // Only a user who left the disk would open it again from the disk list.
      if (!termina_con(out.str(), "Desmontando disco...\n")) break;
      if (in.peek() == std::char_traits<char>::eof()) break;
    }
  } catch (const FinDeEntrada&) {
    // The normal end of a session.
  } catch (const std::exception& e) {
    r.fallo = std::string("una excepcion salio del menu de disco: ") + e.what();
  } catch (...) {
    r.fallo = "una excepcion desconocida salio del menu de disco";
  }
  r.salida = out.str();
  if (r.fallo.empty() && memoria.bytes(kRutaFuzz).size() != tamano) {
    r.fallo = "la imagen cambio de tamano: " + std::to_string(tamano) + " -> " +
              std::to_string(memoria.bytes(kRutaFuzz).size());
  }
  if (r.fallo.empty() && memoria.reservada(kRutaFuzz)) {
    r.fallo = "el menu de disco no solto la imagen";
  }
  return r;
}

int correr_verificador(EntornoMemoria& entorno, std::string& informe, std::string& fallo) {
  std::istringstream in;
  std::ostringstream out;
  Consola consola(in, out);
  int estado = kVerificacionImposible;
  try {
    estado = verificar_en_consola(kDiscoFuzz, consola, entorno);
  } catch (const std::exception& e) {
    fallo = std::string("una excepcion salio del verificador: ") + e.what();
  }
  informe = out.str();
  return estado;
}

int verificar_sesion(EntornoMemoria& entorno, std::string& informe, std::string& fallo) {
  const std::vector<unsigned char> antes = entorno.bytes(kRutaFuzz);
  const int estado = correr_verificador(entorno, informe, fallo);
  if (fallo.empty() && entorno.bytes(kRutaFuzz) != antes) fallo = kVerificadorCambio;
  return estado;
}

bool hay_dano(std::string_view salida) {
  // Both messages hold "dañado", which a session's output seldom does: one search of the
  // whole output, and the messages looked for only around what it finds.
  constexpr std::string_view kDanado = "dañado";
  for (std::size_t i = salida.find(kDanado); i != std::string_view::npos;
       i = salida.find(kDanado, i + 1)) {
    for (std::string_view mensaje :
         {"Error: el disco esta dañado (", "no es valido o esta dañado"}) {
      const std::size_t en = mensaje.find(kDanado);
      if (i >= en && salida.substr(i - en, mensaje.size()) == mensaje) return true;
    }
  }
  return false;
}

void preparar_proceso_fuzz() {
  // Left and removed when the process exits.
  static DirectorioDeTrabajo directorio;
}

}  // namespace tovarn::prueba
