// The EXT3 formatter.
#pragma once

#include <functional>
#include <string>

#include "imagen/imagen.h"

namespace tovarn {

// Lays out an EXT3 partition of `tamano` bytes at absolute offset `inicio` of the image:
// superblock, bitmaps (root inode and root block in use), inode 1 the root folder
// ". 1\n.. 1\n", free inodes 2..n, free blocks, an empty journal; adds 1 to the header's
// `particiones`. `fecha` gives the date to stamp when it is called: once for the
// superblock, once for the root and once for the free inodes, each as it is built.
// Returns the bytes used, n * 1440 + 185. Writes in large sequential runs.
long long ext(Imagen& img, long long tamano, long long inicio,
              const std::function<std::string()>& fecha);

}  // namespace tovarn
