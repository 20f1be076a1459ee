// An EXT3 partition of an open disk, for the length of one operation: the disk's image,
// the partition's checked layout and single records read and written by number, every
// number checked first.
// Records are seen in place where the image lies in memory, and the numbers of the last
// ones read kept (ext3/tramos.h); writes made through it keep them in step, and a change
// that writes records through the image directly calls `olvidar` afterwards.
#pragma once

#include "disco/disco_abierto.h"
#include "ext3/tramos.h"
#include "imagen/imagen.h"
#include "registros/ext3.h"
#include "registros/ext3_layout.h"

namespace tovarn {

class ParticionExt3 {
 public:
  // The partition on that side of the open disk, which must outlive it; DiscoDanado
  // when it is not a sound EXT3 partition.
  ParticionExt3(DiscoAbierto& disco, Lado lado);
  // The partition whose superblock lies at absolute offset `inicio` of the image, which
  // must outlive it; DiscoDanado when it is not a sound EXT3 partition there.
  ParticionExt3(Imagen& imagen, long long inicio);

  Imagen& imagen() { return imagen_; }
  const Ext3Layout& layout() const { return layout_; }
  long long n() const { return layout_.n; }
  // The superblock as read when the partition was opened.
  const Superbloque& superbloque() const { return superbloque_; }

  Inodo inodo(long long k);
  Bloque bloque(long long k);
  // The bytes of block k (inode k) as read, without a copy: valid until the next read
  // or write through the partition.
  std::span<const unsigned char> bytes_de_bloque(long long k);
  std::span<const unsigned char> bytes_de_inodo(long long k);
  // The same when the partition holds them from an earlier read (empty otherwise):
  // nothing is read.
  std::span<const unsigned char> bloque_guardado(long long k) {
    return bloques_.guardado(imagen_, k);
  }
  std::span<const unsigned char> inodo_guardado(long long k) {
    return inodos_.guardado(imagen_, k);
  }
  void escribir_inodo(long long k, const Inodo& inodo);
  // Drops the runs read so far: the next reads go to the image.
  void olvidar();

 private:
  Imagen& imagen_;
  Superbloque superbloque_;
  Ext3Layout layout_;
  TramosRegistros inodos_;
  TramosRegistros bloques_;
};

}  // namespace tovarn
