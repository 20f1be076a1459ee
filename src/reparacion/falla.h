// The failure that stops a repair before anything reaches the disk: the message says why.
#pragma once

#include <stdexcept>

namespace tovarn::reparacion {

class Falla : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tovarn::reparacion
