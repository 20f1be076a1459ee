// Printing a repair: its lines as they are worked out, then what it wrote.
#include "menus/reparar.h"

#include "menus/verificar.h"
#include "registros/fechas.h"
#include "registros/texto.h"
#include "reparacion/reparar.h"

namespace tovarn {

namespace {

// A byte count as a line says it: bytes below one KiB, else whole KiB rounded up.
std::string bytes(long long n) {
  // Examples: 0 gives "0 bytes", 1 gives "1 byte" and 1023 gives "1023 bytes". From 1024 on,
  // adding 1023 before the division rounds up: 1024 gives 2047 / 1024 = 1 KiB, and 1025 gives 2048
  // / 1024 = 2 KiB.
  if (n == 1) return "1 byte";
  if (n < 1024) return formato("%lld bytes", n);
  return formato("%lld KiB", (n + 1023) / 1024);
}

std::string escritos(long long n) {
  return bytes(n) + (n == 1 ? " escrito" : " escritos");
}

std::string arreglos(long long n) {
  return n == 1 ? std::string("1 arreglo") : formato("%lld arreglos", n);
}

std::string problemas(long long n) {
  return n == 1 ? std::string("1 problema encontrado") : formato("%lld problemas encontrados", n);
}

}  // namespace

// The lambda prints each line while reparar_disco is still working, so those lines come before the
// summary chosen by the switch. It holds the console by reference and is used only during that
// call.
int reparar_en_consola(const std::string& nombre, Consola& c, EntornoImagenes& entorno) {
  using Resultado = reparacion::Reparacion::Resultado;
  reparacion::Reparacion r = reparacion::reparar_disco(
      nombre, entorno, fecha_actual(), [&c](std::string_view linea) { c.linea(linea); });
  // Problems found by the check, counted apart from r.arreglos, the repairs made; the two numbers
  // can differ.
  const long long hallados = r.verificacion.problemas;
  switch (r.resultado) {
    case Resultado::kSano:
      c.escribir(formato("El disco %s esta sano: no se escribio nada\n", nombre.c_str()));
      return kReparacionSana;
    // Returns the same status as kSano: a caller that looks only at the status learns that the
    // disk is sound now, not whether it was changed.
    case Resultado::kReparado:
      c.escribir(formato("Reparado el disco %s: %s, %s, %s\n", nombre.c_str(),
                         problemas(hallados).c_str(), arreglos(r.arreglos).c_str(),
                         escritos(r.bytes_escritos).c_str()));
      return kReparacionSana;
    case Resultado::kSinReparar:
      // What is left is listed one line each before the summary, which then says that nothing was
      // written.
      for (const std::string& q : r.quedan) c.linea("Sin reparar: " + q);
      c.escribir(formato("No se pudo reparar el disco %s (%s): no se escribio nada\n",
                         nombre.c_str(), problemas(hallados).c_str()));
      return kReparacionIncompleta;
    // The write itself failed, so the image may hold part of the repair. The byte count is the
    // size of the whole repair, not of what reached the disk, and the status is
    // kReparacionIncompleta, unlike the read-only case below, which had no write.
    case Resultado::kNoEscribible:
      c.escribir(
          formato("Error: no se pudo escribir la reparacion del disco %s (%s): de sus %s "
                  "pudo quedar escrita una parte\n",
                  nombre.c_str(), r.motivo.c_str(), bytes(r.bytes_escritos).c_str()));
      return kReparacionIncompleta;
    case Resultado::kSoloLectura:
      c.escribir(formato("Error: el disco %s no se puede escribir\n", nombre.c_str()));
      return kReparacionImposible;
    // The one case that leaves the switch. The verifier's own error line is printed below, so both
    // commands word these failures alike, and the status returned is the repair's own.
    case Resultado::kNoVerificable:
      break;
  }
  informar_no_verificable(nombre, r.verificacion, c);
  return kReparacionImposible;
}

// The environment is a local that outlives the call it is passed to by reference.
int reparar_en_consola(const std::string& nombre, Consola& consola) {
  EntornoPosix entorno;
  return reparar_en_consola(nombre, consola, entorno);
}

}  // namespace tovarn
