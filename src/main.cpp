// tovarn: a console simulator of hard disks with an EXT3-style and a FAT-style file system.
#include <malloc.h>
#include <unistd.h>

#include <iostream>

#include "tovarn.h"

int main(int argc, char** argv) {
  // Every user action takes and frees buffers of up to a few hundred KiB: they stay in
  // the heap instead of being mapped and unmapped, and the heap is not trimmed back to
  // the system after each (its peak stays a few MiB). Without this the long session of
  // bench/carga.py makes about 1,470 brk calls instead of 9.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 8 << 20);
  std::ios::sync_with_stdio(false);
  return tovarn::programa(argc, argv, std::cin, std::cout, ::isatty(STDIN_FILENO) == 1);
}
