// Writing contents inside one change: storing a new content, rewriting a folder's
// content in place, replacing a file's content, releasing a continuation chain.
#pragma once

#include <string_view>
#include <unordered_set>

#include "ext3/cambio.h"

namespace tovarn {

// Stores a content under the inode and first block the next-free fields name as they
// stand (both must be free; none is damage), further blocks and continuation inodes
// lowest free first. Returns the inode's number.
long long almacenar(Cambio& cambio, std::string_view contenido, std::string_view tipo);

// Rewrites the content held under `inodo`: block 1 kept, blocks 2 to 4 and the
// continuation chain reused, taken or released as the new length needs.
void reescribir(Cambio& cambio, std::string_view contenido, std::string_view tipo, long long inodo);

// Replaces the content of file `inodo`, keeping its number and its first block. An
// inode that is not a file is left alone.
void reemplazar_archivo(Cambio& cambio, std::string_view contenido, long long inodo);

// Releases the chain of continuation inodes that begins at `primera` with all their
// blocks; each continuation is rewritten in the free form. A chain that reaches one of
// `conservados` (the inodes that keep the content) is damage.
void liberar_continuaciones(Cambio& cambio, long long primera,
                            const std::unordered_set<long long>& conservados = {});

}  // namespace tovarn
