// Unwritable files by mode or by the immutable flag.
#include "support/sin_escritura.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovarn::prueba {

namespace fs = std::filesystem;

namespace {

// Sets or clears the immutable flag; the error number when that fails, else 0.
int poner_inmutable(const fs::path& ruta, bool inmutable) {
  int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int banderas = 0;
  int error = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &banderas) != 0) {
    // Saved at once, since the close below may change errno.
    error = errno;
  } else {
    // Starting from the flags just read keeps the file's other flags as they were.
    banderas = inmutable ? banderas | FS_IMMUTABLE_FL : banderas & ~FS_IMMUTABLE_FL;
    if (::ioctl(fd, FS_IOC_SETFLAGS, &banderas) != 0) error = errno;
  }
  ::close(fd);
  return error;
}

}  // namespace

SinEscritura::SinEscritura(fs::path ruta, FormaSinEscritura forma)
    : ruta_(std::move(ruta)), forma_(forma) {
  if (forma_ == FormaSinEscritura::kPermisos) {
    if (::geteuid() == 0) {
      // The reason also tells the destructor that there is nothing to undo.
      impedimento_ = "running as root, whom a file's mode does not stop from writing";
      return;
    }
    // Replaces the whole mode, so 0644 becomes 0444. On failure this overload throws, and the
    // destructor does not run for an unfinished object.
    fs::permissions(ruta_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return;
  }
  if (int error = poner_inmutable(ruta_, true); error != 0) {
    impedimento_ = std::string("the immutable flag cannot be set here: ") + std::strerror(error);
  }
}

SinEscritura::~SinEscritura() {
  // A recorded reason means the constructor did not change the file.
  if (!impedimento_.empty()) return;
  if (forma_ == FormaSinEscritura::kPermisos) {
    // Adds just the owner's write bit to the current mode: 0444 becomes 0644.
    fs::permissions(ruta_, fs::perms::owner_write, fs::perm_options::add);
  } else {
    poner_inmutable(ruta_, false);
  }
}

}  // namespace tovarn::prueba
