// The one error of the image and record layers: a damaged or unreadable disk image.
// Expected outcomes (a name in use, a full partition) are not errors: they are handled
// where they happen.
#pragma once

#include <stdexcept>
#include <string>

namespace tovarn {

// A damaged or unreadable disk image: thrown by the image and record layers and by
// every check on a number read from an image, caught once by the disk menu, which
// prints "Error: el disco esta dañado (...)" and shows itself again.
class DiscoDanado : public std::runtime_error {
 public:
  explicit DiscoDanado(const std::string& descripcion) : std::runtime_error(descripcion) {}
};

}  // namespace tovarn
