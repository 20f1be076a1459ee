// tovarn: a console simulator of hard disks with an EXT3-style and a FAT-style file system.
#include <unistd.h>

#include <iostream>

#include "shell/menu_principal.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return tovarn::programa(argc, argv, std::cin, std::cout, ::isatty(STDIN_FILENO) == 1);
}
