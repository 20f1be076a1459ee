// The repair command's entry point: the disk held and opened, checked, its repair worked
// out on an image laid over it (the interrupted change, the journals, both trees, the
// counts), checked again, then written out.
#include "reparacion/reparar.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "disco/almacen.h"
#include "disco/disco_abierto.h"
#include "imagen/errores.h"
#include "registros/log.h"
#include "registros/texto.h"
#include "reparacion/arbol_conservado.h"
#include "reparacion/bitacora_reparada.h"
#include "reparacion/marcas.h"
#include "reparacion/recuperacion.h"
#include "reparacion/superposicion.h"
#include "verificador/informe.h"
#include "verificador/verificador.h"

namespace tovarn::reparacion {

namespace {

using verificacion::mostrar;

class Reparador {
 public:
  Reparador(DiscoAbierto& disco, EntornoSuperpuesto& capa, std::string fecha, const AlReparar& al,
            long long& arreglos)
      : d_(disco), capa_(capa), fecha_(std::move(fecha)), al_(al), arreglos_(arreglos) {}

  void reparar() {
    bool marcada = recuperar();
    if (marcada) {
      // The marked change could not be brought back on the disk as it stands: the
      // trees are mended first, then it is tried again on them. The side its marks say
      // was being rewritten is not the one whose tree is kept.
      reescrita_ = lado_reescrito();
      arboles();
      reescrita_.reset();
      recuperar();
    }
    bitacoras();
    if (arboles()) {
      // A partition laid out anew got its old journal back: order it and count again.
      bitacoras();
      arboles();
    }
  }

 private:
  void arreglo(const std::string& linea) {
    ++arreglos_;
    al_(linea);
  }

  // ---- 1. The interrupted change. True when a marked record is left.
  bool recuperar() {
    Recuperacion r = recuperar_cambio(d_, fecha_);
    switch (r.resultado) {
      case Recuperacion::Resultado::kCompletado:
        arreglo("Cambio interrumpido terminado: " + r.cambio);
        return false;
      case Recuperacion::Resultado::kDeshecho:
        arreglo("Cambio interrumpido deshecho: " + r.cambio);
        return false;
      case Recuperacion::Resultado::kNada:
        return false;
      case Recuperacion::Resultado::kDanado:
      case Recuperacion::Resultado::kNoEscribible:
        break;
    }
    return true;
  }

  // The side a marked change may have left half-changed: the active one when its last
  // record is marked, else the mirror when its last is.
  std::optional<Lado> lado_reescrito() {
    try {
      for (Lado lado : {Lado::kActiva, Lado::kEspejo}) {
        Lectura l = leer_ultimo(d_, lado);
        if (l.ultimo && l.ultimo->estado() == 2) return lado;
      }
    } catch (const DiscoDanado&) {
      // Journals that cannot be read say nothing of the sides.
    }
    return std::nullopt;
  }

  void bitacoras() {
    for (Lado lado : {Lado::kActiva, Lado::kEspejo}) {
      reparar_bitacora(d_, lado, [this](const std::string& linea) { arreglo(linea); });
    }
  }

  // Brings both partitions to the tree to keep. True when one was laid out anew.
  bool arboles() {
    return igualar_arboles(d_, capa_, fecha_, reescrita_,
                           [this](const std::string& linea) { arreglo(linea); });
  }

  DiscoAbierto& d_;
  EntornoSuperpuesto& capa_;
  std::string fecha_;
  const AlReparar& al_;
  long long& arreglos_;
  std::optional<Lado> reescrita_;  // while the trees are mended for a marked change
};

Reparacion no_verificable(Veredicto v, std::string motivo = {}) {
  Reparacion r;
  r.resultado = Reparacion::Resultado::kNoVerificable;
  r.verificacion = {v, 0, std::move(motivo)};
  return r;
}

// The repair of the held disk `disco` into `r`, checked and worked out on `base`: the same
// disk, opened for reading only through the hold (the verifier then reads only what it
// looks at, skipping the space never written in).
void reparar_abierto(DiscoAbierto& disco, Imagen& base, const std::string& ruta,
                     std::string_view fecha, const AlReparar& al_reparar, Reparacion& r) {
  const std::string& nombre = disco.nombre();
  // The disk is checked first as the verifier checks any; a sound disk is then done with.
  r.verificacion = verificar_imagen(base, nombre, [](std::string_view) {});
  if (r.verificacion.veredicto == Veredicto::kSano) return;
  if (r.verificacion.veredicto != Veredicto::kConProblemas) {
    r.resultado = Reparacion::Resultado::kNoVerificable;
    return;
  }
  // Every later check reads through the laid-over image: the disk's own hold would refuse
  // a reading of the image by path.
  EntornoSuperpuesto capa(base, ruta);
  try {
    DiscoAbierto sobre(capa, nombre);
    Reparador(sobre, capa, std::string(fecha), al_reparar, r.arreglos).reparar();
  } catch (const std::runtime_error& e) {
    // A failure of the repair, or damage met on the way: nothing has reached the disk.
    r.resultado = Reparacion::Resultado::kSinReparar;
    r.quedan.push_back(mostrar(e.what()));
    return;
  }
  Verificacion v =
      verificar_disco(nombre, capa, [&r](std::string_view linea) { r.quedan.emplace_back(linea); });
  if (v.veredicto != Veredicto::kSano) {
    r.resultado = Reparacion::Resultado::kSinReparar;
    if (r.quedan.empty()) r.quedan.push_back(v.motivo);
    return;
  }
  for (const auto& [offset, bytes] : capa.escritos()) {
    r.bytes_escritos += static_cast<long long>(bytes.size());
  }
  r.resultado = Reparacion::Resultado::kReparado;
  try {
    capa.volcar(disco.imagen(), {});
  } catch (const DiscoDanado& e) {
    r.resultado = Reparacion::Resultado::kNoEscribible;
    r.motivo = e.what();
  }
}

}  // namespace

Reparacion reparar_disco(const std::string& nombre, EntornoImagenes& entorno,
                         std::string_view fecha, const AlReparar& al_reparar) {
  if (!nombre_de_disco_valido(nombre)) return no_verificable(Veredicto::kNombreNoValido);
  const std::string ruta = ruta_de_disco(nombre);
  // Held exclusively from here until the repair is written out, its check included: no
  // other process opens the disk, nor reads it to check it, while the repair decides.
  Reserva reserva = entorno.reservar(ruta);
  if (reserva.estado == EstadoReserva::kEnUso) return no_verificable(Veredicto::kEnUso);
  Apertura apertura = Apertura::kAbierta;
  std::optional<DiscoAbierto> disco = DiscoAbierto::abrir(entorno, nombre, apertura);
  if (!disco) {
    switch (apertura) {
      case Apertura::kNoExiste:
        return no_verificable(Veredicto::kNoExiste);
      case Apertura::kEnUso:
        return no_verificable(Veredicto::kEnUso);
      case Apertura::kNoEscribible: {
        Reparacion r;
        r.resultado = Reparacion::Resultado::kSoloLectura;
        return r;
      }
      case Apertura::kNoRegular:
        return no_verificable(Veredicto::kNoValido, "no es un archivo regular");
      default:
        return no_verificable(Veredicto::kNoValido, "no se puede abrir");
    }
  }
  if (reserva.estado != EstadoReserva::kTomada) {
    return no_verificable(Veredicto::kNoValido, "no se puede reservar");
  }
  Reparacion r;
  try {
    // Read through the hold, as the verifier reads any disk; where the hold offers no
    // such opening, through the disk's own.
    std::optional<Imagen> lectura;
    if (std::unique_ptr<ArchivoImagen> archivo = reserva.reserva->abrir_lectura()) {
      lectura.emplace(std::move(archivo));
    }
    reparar_abierto(*disco, lectura ? *lectura : disco->imagen(), ruta, fecha, al_reparar, r);
  } catch (const DiscoDanado& e) {
    // Reading the disk failed before any repair, or writing it out failed at the end
    // of the hold.
    if (r.resultado == Reparacion::Resultado::kSano) {
      r = no_verificable(Veredicto::kIlegible, e.what());
    } else {
      r.resultado = Reparacion::Resultado::kNoEscribible;
      r.motivo = e.what();
    }
  }
  return r;
}

}  // namespace tovarn::reparacion
