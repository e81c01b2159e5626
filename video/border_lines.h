#pragma once

// The border colour line by line, for a machine whose border changes within a frame (a
// raster interrupt). The border box shows, at each of its rows, the colour of the raster
// line that row stands for: the picture's rows stand for its lines, the rows above and below
// for the lines before and after at the same scale.

#include <cstdint>
#include <vector>

namespace tamo {

class BorderLines {
 public:
  // `pixels`: 0x00RRGGBB for each of `lines` raster lines; the picture shows lines
  // `firstPictureLine` to `firstPictureLine + pictureLines - 1`. Returns whether anything
  // changed.
  bool set(const int32_t* pixels, int32_t lines, int32_t firstPictureLine, int32_t pictureLines);
  void clear() { pixels_.clear(); }
  bool empty() const { return pixels_.empty(); }

  // The colour of box row `row`, the picture lying over rows `pictureTop` to
  // `pictureTop + pictureHeight - 1`; `fallback` while no lines are set.
  int32_t pixelOfRow(int32_t row, int32_t pictureTop, int32_t pictureHeight,
                     int32_t fallback) const;

 private:
  std::vector<int32_t> pixels_;
  int32_t firstPictureLine_ = 0;
  int32_t pictureLines_ = 0;
};

}  // namespace tamo
