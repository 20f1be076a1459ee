// The console-input fuzzing harness: arbitrary bytes as the whole standard input of a
// session in the disk menu of a freshly partitioned 4 MB disk.
#pragma once

#include <string>
#include <string_view>

namespace tovarn::prueba {

// The first byte chooses the disk: an even byte the order EXT3 - FAT, an odd one
// FAT - EXT3. The rest is the standard input. Returns the first rule the session
// broke, empty when none: nothing but the end of input leaves the menu, the image
// keeps its size, a disk that only the program itself has written is never reported
// damaged, and the verifier finds it sound afterwards unless the input ended inside a
// partition layout, at its protection question.
std::string fuzz_entrada(std::string_view datos);

}  // namespace tovarn::prueba
