// The disk menu and the boot record's writers.
#pragma once

#include <string>
#include <string_view>

#include "disco/disco_abierto.h"
#include "menus/contexto.h"
#include "registros/disco.h"

namespace tovarn {

// Writes a complete boot record at offset 79 of the open disk (whose partitions were
// just laid out) and prints "mbr creado exitosamente!".
void arranque(Contexto& ctx, DiscoAbierto& abierto, long long inicio_activa, long long inicio_raid,
              std::string_view sistema_archivos, std::string_view tipo_particion, int activa,
              long long tamano_particion);
// Swaps the active and the mirror partition's roles in the boot record.
void editar_arranque(Contexto& ctx, const Disco& disco);
// The disk-formatting dialogue (disk menu option 4): on "1. Si" the whole image reads
// zero but for the handed header, written back with `particiones` "0".
void formatear_disco(Contexto& ctx, const Disco& disco);
// The disk menu of disk `nombre`; returns when the user chooses 9, when the disk is
// held by another process, or when the image is not a sound disk (checked each time
// the menu shows itself). Holds the disk exclusively while it runs. The one place that
// catches DiscoDanado: it reports the damage, clears `login` and shows itself again.
void entrar_al_disco(Contexto& ctx, const std::string& nombre);

}  // namespace tovarn
