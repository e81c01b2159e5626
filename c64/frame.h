#pragma once

// The picture the VIC-II draws: colour indices (0-15) of the whole visible PAL display,
// 384 x 272 pixels, the 320 x 200 display window at (32, 35). Frame row 0 is raster line 16
// (raster line 51 is row 35); column 32 is the first display pixel (sprite X 24). Each row
// is marked when it changed since the last presentation, so unchanged rows cost nothing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace tamo::c64 {

class Frame {
 public:
  static constexpr int kWidth = 384;
  static constexpr int kHeight = 272;
  static constexpr int kWindowX = 32;
  static constexpr int kWindowY = 35;
  static constexpr int kWindowWidth = 320;
  static constexpr int kWindowHeight = 200;
  static constexpr int kFirstLine = 16;  // the raster line of row 0

  uint8_t* row(int y) { return pixels_.data() + y * kWidth; }
  const uint8_t* row(int y) const { return pixels_.data() + y * kWidth; }
  const uint8_t* pixels() const { return pixels_.data(); }

  // Puts a drawn row in, marking it when it differs.
  void setRow(int y, const uint8_t* drawn) {
    uint8_t* to = row(y);
    if (std::equal(drawn, drawn + kWidth, to)) return;
    std::copy_n(drawn, kWidth, to);
    changed_[y] = 1;
  }
  std::span<const uint8_t> changedRows() const { return changed_; }
  // After a presentation: every row is as shown.
  void markPresented() { changed_.fill(0); }
  template <typename Archive>
  void serialize(Archive& a) {
    a(pixels_, changed_);
  }
  void clear() {
    pixels_.fill(0);
    changed_.fill(1);
  }

 private:
  std::array<uint8_t, kWidth * kHeight> pixels_{};
  std::array<uint8_t, kHeight> changed_{};
};

}  // namespace tamo::c64
