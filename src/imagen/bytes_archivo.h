// A real image file's bytes: its descriptor and the shared mapping of the file, under the
// guard against SIGBUS.
#ifndef TOVARN_IMAGEN_BYTES_ARCHIVO_H
#define TOVARN_IMAGEN_BYTES_ARCHIVO_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imagen/guardia_bus.h"
#include "imagen/imagen.h"

namespace tovarn::posix {

// A real file's bytes: its descriptor (closed with them) and the shared mapping of its
// first `tamano` bytes, its size when opened, under the guard. Every read and write of
// the image is a copy from or into the mapping.
class BytesArchivo final : public BytesImagen {
 public:
  // Maps the file open on `fd` (taken over: closed on failure too); nullptr when it
  // cannot be mapped.
  static std::shared_ptr<BytesArchivo> mapear(int fd, std::uint64_t tamano, bool escritura);

  ~BytesArchivo() override;
  BytesArchivo(const BytesArchivo&) = delete;
  BytesArchivo& operator=(const BytesArchivo&) = delete;

  std::uint64_t tamano() const override { return tamano_; }
  unsigned char* en(std::uint64_t offset, std::size_t) override { return mapa_ + offset; }
  bool perdidos() const override {
    return guardada_ != nullptr && guardada_->perdida.load(std::memory_order_relaxed);
  }
  bool escribibles() const override { return escritura_; }

  bool poner_a_cero(std::uint64_t offset, std::uint64_t n) override;
  void anticipar(std::uint64_t offset, std::size_t n) override;
  void soltar(std::uint64_t offset, std::size_t n) override;
  ArchivoImagen::Tramo con_datos(std::uint64_t offset) override;
  bool asegurar_espacio() override;

 private:
  BytesArchivo(int fd, std::uint64_t tamano, bool escritura)
      : fd_(fd), tamano_(tamano), escritura_(escritura) {}

  int fd_;
  std::uint64_t tamano_;
  bool escritura_;
  unsigned char* mapa_ = nullptr;
  std::size_t largo_mapa_ = 0;
  Guardada* guardada_ = nullptr;
};

}  // namespace tovarn::posix

#endif  // TOVARN_IMAGEN_BYTES_ARCHIVO_H
