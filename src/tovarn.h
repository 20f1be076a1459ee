// Tovarn's library, one folder of src/ per layer, bottom to top. A folder includes
// only the folders its row names (tests/unit/capas_test.cpp checks it).
//
//   imagen            one open disk image (a real file or in memory, with
//                     injectable faults): bytes read and written inside its
//                     bounds
//                     may include: nothing of src/
//   consola           the console: reading numbers, words and lines with their
//                     rules, printing; nothing else
//                     may include: nothing of src/
//   registros         the text-field codec, every record's table of fields, each
//                     file system's layout (where record k lies)
//                     may include: imagen
//   disco             the open disk: header, boot record, which partition is
//                     active and which mirrors it, the lock; opened once per
//                     user action
//                     may include: imagen, registros
//   bitacora          a partition's journal: append a record, find the next slot
//                     may include: imagen, registros, disco
//   ext3, fat         one file system each: contents, folders, walks; table,
//                     chains, entries; their formatters
//                     may include: imagen, registros, disco, bitacora
//   espejo            one user change carried out on both partitions and both
//                     journals: its plan (every check) and its application
//                     may include: imagen, registros, disco, bitacora, ext3, fat
//   reportes          the report files
//                     may include: imagen, registros, disco, bitacora, ext3, fat
//   verificador       the read-only check of a whole image
//                     may include: imagen, registros, disco
//   reparacion        finishing an interrupted change; rebuilding a partition
//                     from its mirror; counters and orphans
//                     may include: imagen, registros, disco, bitacora, ext3, fat, espejo, verificador
//   mapa              the picture of a disk, read as the verifier reads
//                     may include: imagen, registros, disco, bitacora, verificador
//   menus             everything the person sees: main menu, disk store, disk
//                     menu, dialogues, displays, both navigators, the login, the
//                     reports menu, the command line
//                     may include: anything
//
// All input and output goes through the Consola; a damaged image is one exception type,
// DiscoDanado, caught by the disk menu. The program's entry is `programa`.
#pragma once

#include "menus/menu_principal.h"
