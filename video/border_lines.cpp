/*
 * Keeps one colour per raster line and finds the colour for a row of the border box by scaling the
 * row's distance from the picture's top.
 */
#include "video/border_lines.h"

#include <algorithm>

namespace tamo {

bool BorderLines::set(const int32_t* pixels, int32_t lines, int32_t firstPictureLine,
                      int32_t pictureLines) {
  if (firstPictureLine == firstPictureLine_ && pictureLines == pictureLines_ &&
      std::equal(pixels, pixels + lines, pixels_.begin(), pixels_.end())) {
    return false;
  }
  pixels_.assign(pixels, pixels + lines);  // the same size each frame: no new allocation
  firstPictureLine_ = firstPictureLine;
  pictureLines_ = pictureLines;
  return true;
}

int32_t BorderLines::pixelOfRow(int32_t row, int32_t pictureTop, int32_t pictureHeight,
                                int32_t fallback) const {
  if (pixels_.empty() || pictureHeight <= 0) return fallback;
  // Rounded down also above the picture, where the offset is negative.
  const int64_t scaled = int64_t{row - pictureTop} * pictureLines_;
  // Division truncates towards zero, so negative offsets are rounded by hand: with 200 lines on
  // 400 rows, 3 rows above the picture gives -600 / 400, which must become -2, not -1.
  const int64_t offset =
      scaled >= 0 ? scaled / pictureHeight : -((-scaled + pictureHeight - 1) / pictureHeight);
  // Rows beyond the stored lines repeat the first or last colour.
  const int64_t line =
      std::clamp<int64_t>(firstPictureLine_ + offset, 0, static_cast<int64_t>(pixels_.size()) - 1);
  return pixels_[static_cast<size_t>(line)];
}

}  // namespace tamo
