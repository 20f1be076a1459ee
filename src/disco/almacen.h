// The disk store: the folder, under the working directory, that holds every disk image.
#pragma once

namespace tovarn {

// Disk NAME's image is this folder followed by NAME.
inline constexpr const char* sistema = "sistema/";

}  // namespace tovarn
