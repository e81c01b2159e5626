/*
 * Picks a picture format from a file name's suffix, and for a name whose suffix is unknown settles
 * on PNG if output goes straight through it.
 */
#include "app/image_format.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/file_output.h"

namespace tamo {

const char* imageFormatOf(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  const size_t slash = fileName.rfind('/');
  // A dot before the last slash belongs to a folder: "shots.png/out" has no suffix.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return nullptr;
  }
  std::string suffix(fileName.substr(dot + 1));
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (suffix == "png") return "PNG";
  if (suffix == "jpg" || suffix == "jpeg") return "JPG";
  if (suffix == "bmp") return "BMP";
  return nullptr;
}

const char* pictureFormatOf(std::string_view fileName) {
  if (const char* format = imageFormatOf(fileName)) return format;
  return writtenThrough(std::string(fileName)) ? "PNG" : nullptr;
}

}  // namespace tamo
