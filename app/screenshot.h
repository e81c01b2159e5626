#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "video/border_lines.h"
#include "video/memory_display.h"

namespace tamo {

// The display part of the window: the border box and, inside it, the picture box.
constexpr int32_t kBorderBoxWidth = 360;
constexpr int32_t kBorderBoxHeight = 263;
constexpr int32_t kPictureLeft = 16;
constexpr int32_t kPictureTop = 24;
constexpr int32_t kPictureWidth = 320;
constexpr int32_t kPictureHeight = 208;

// Writes the last presented frame as it is (320 x 200), in the format the file name's suffix
// names (see image_format.h). On failure returns false with `error` naming the path; no
// partly written file is left behind.
bool writeFrameImage(const std::filesystem::path& path, const MemoryDisplay& display,
                     std::string& error);

// Writes what the display part of the window shows: the border box filled with
// `borderPixel` (0x00RRGGBB), or line by line from `borderLines` when it is not empty, and
// the last frame stretched onto the picture box in it; format and failures as for
// writeFrameImage.
// `pictureHeight` other than kPictureHeight shows the picture box that many rows high and
// the border box as much shorter: the hardware model's frame at 1:1 is 200 rows.
bool writeScreenshotImage(const std::filesystem::path& path, const MemoryDisplay& display,
                          int32_t borderPixel, std::string& error,
                          const BorderLines& borderLines = {},
                          int32_t pictureHeight = kPictureHeight);

// A whole display (border included, the display window at `window`): the screenshot is the
// display at 1:1, the frame its window at 1:1.
bool writeWholeScreenshotImage(const std::filesystem::path& path, const MemoryDisplay& display,
                               std::string& error);
bool writeWindowImage(const std::filesystem::path& path, const MemoryDisplay& display, int32_t x,
                      int32_t y, int32_t width, int32_t height, std::string& error);

}  // namespace tamo
