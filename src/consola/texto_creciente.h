// A text built by writing straight into memory that grows as needed.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace tovarn {

// The writer asks for room (`reservar`), writes its bytes there and says where they end
// (`hasta`); the room grows by doubling, so a text of any length is copied a few times
// at most.
class TextoCreciente {
 public:
  // At least n writable bytes at the end of the text; where they start.
  char* reservar(std::size_t n) {
    if (capacidad_ - usado_ < n) crecer(n);
    return buf_.get() + usado_;
  }
  // The text now ends at `fin`, inside the room last reserved.
  void hasta(const char* fin) { usado_ = static_cast<std::size_t>(fin - buf_.get()); }
  std::string_view texto() const { return {buf_.get(), usado_}; }

 private:
  void crecer(std::size_t n);

  std::unique_ptr<char[]> buf_;
  std::size_t usado_ = 0;
  std::size_t capacidad_ = 0;
};

}  // namespace tovarn
