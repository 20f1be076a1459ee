// A check, independent of the library's own walks, that an EXT3 partition's free map
// tells the truth: starting from the root folder it finds every inode and block in use
// and compares them with both bitmaps, the free counters and the next-free fields.
#pragma once

#include <gtest/gtest.h>

#include <vector>

namespace tovarn::prueba {

// Success when, for the partition starting at `inicio` in the image bytes:
//  - the inodes and blocks reached from the root (entries, their blocks, continuation
//    chains) are exactly those marked 1 in the bitmaps, each reached once;
//  - `inodos_libres` and `bloques_libres` count the zeros of the bitmaps;
//  - `siguiente_inodo_libre` and `siguiente_bloque_libre` name the lowest zero (0 if none);
//  - blocks in use read `estado` 1, free blocks are all zero with `estado` 0;
//  - every inode reached holds its content's length and piece count, and a continuation
//    carries the type of the inode that points to it.
// `sueltos` names contents stored outside any folder (a bare store), walked as roots too.
::testing::AssertionResult ext3_coherente(const std::vector<unsigned char>& imagen,
                                          long long inicio,
                                          const std::vector<long long>& sueltos = {});

}  // namespace tovarn::prueba
