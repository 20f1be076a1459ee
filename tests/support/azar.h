// The tests' random numbers: splitmix64, the same sequence on every platform, so that a
// seed names one session, one moment, one choice.
#pragma once

#include <cstdint>
#include <vector>

namespace tovarn::prueba {

class Azar {
 public:
  explicit Azar(std::uint64_t semilla) : estado_(semilla) {}
  std::uint64_t siguiente() {
    std::uint64_t z = (estado_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A whole number from a to b, both included.
  long long entre(long long a, long long b) {
    return a + static_cast<long long>(siguiente() % static_cast<std::uint64_t>(b - a + 1));
  }
  bool prob(int por_ciento) { return entre(1, 100) <= por_ciento; }
  template <class T>
  const T& uno(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(entre(0, static_cast<long long>(v.size()) - 1))];
  }

 private:
  std::uint64_t estado_;
};

}  // namespace tovarn::prueba
