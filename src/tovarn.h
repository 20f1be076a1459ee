// Tovarn's library, in layers. Each layer calls the ones below it, never above.
//
//   console          menus, dialogues, navigators: what is asked and printed
//                    (shell/ main menu and store; disk/ menu, dialogues, mount,
//                    displays; ext3/ and fat/ navigators; reports/)
//   mirrored changes one user action on both partitions, in its order of steps
//                    (journal/espejo)
//   file systems     EXT3 contents, folders and walks; FAT table, chains, entries
//                    (ext3/, fat/)
//   journal records  a partition's journal: append a record, find the next slot
//                    (journal/bitacora)
//   partitions       the boot record; a selector becomes a start and a file system
//                    (disk/mbr)
//   records          the text-field codec and each record's table of fields
//                    (shell/registro, */registros.h, shell/disco.h, journal/log.h)
//   image            one open disk image, read and written inside its bounds
//                    (shell/imagen)
//
// All input and output goes through the Consola held by the Contexto; a damaged image
// is one exception type, DiscoDanado, caught by the disk menu.
#pragma once

#include "menus/contexto.h"
#include "imagen/errores.h"
