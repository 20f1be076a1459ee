// The disk of one user action: its image open, and where its two partitions lie.
//
// A user action (one showing of a navigator and the choice made there, one mirrored
// change, one report, one display) opens its disk once and hands it down; everything
// below works on it instead of finding the image again from a path. Nothing survives
// from one action to the next: each opens the disk anew and reads what the last wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "disco/mbr.h"
#include "imagen/imagen.h"

namespace tovarn {

// Which of the disk's two partitions: the active one (the boot record's
// `inicio_activa`, with the file system `sistema_archivos` names) or its mirror.
enum class Lado { kActiva, kEspejo };

class DiscoAbierto {
 public:
  // Opens disk `nombre` of the store through `entorno` for the action. DiscoDanado when
  // the image cannot be opened.
  DiscoAbierto(EntornoImagenes& entorno, std::string_view nombre);
  // The same, or nothing, with the reason in `estado`, when the image cannot be opened.
  static std::optional<DiscoAbierto> abrir(EntornoImagenes& entorno, std::string_view nombre,
                                           Apertura& estado);

  Imagen& imagen() { return imagen_; }
  // The disk's name, as the store knows it.
  const std::string& nombre() const { return nombre_; }

  // Where the partition of that side lies and which file system it carries, from the
  // boot record as it stands; DiscoDanado when its start lies outside the image.
  Particion particion(Lado lado);

 private:
  DiscoAbierto(std::string_view nombre, Imagen imagen);
  std::string nombre_;
  Imagen imagen_;
};

}  // namespace tovarn
