#pragma once

#include <string_view>

namespace tamo {

// The picture format a file name's suffix names, in either case: "PNG" for .png, "JPG" for
// .jpg and .jpeg, "BMP" for .bmp; nullptr for any other suffix or none.
const char* imageFormatOf(std::string_view fileName);

// The format a picture written to `fileName` takes: its suffix's, or PNG for a device, a FIFO or
// a descriptor the process holds (such as /dev/stdout), whatever its name.
const char* pictureFormatOf(std::string_view fileName);

// For messages: the suffixes imageFormatOf knows.
constexpr const char* kImageSuffixes = ".png, .jpg, .jpeg or .bmp";

}  // namespace tamo
