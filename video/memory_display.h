#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "video/surface.h"

namespace tamo {

// A display box without a window: it keeps the last frame stretched onto it, at the
// frame's own size, for headless screenshots and tests. Its surfaces share their pixel
// memory with the display, so presenting a frame costs no copy beyond Blit32's own.
class MemoryDisplay : public DisplayBox {
 public:
  std::unique_ptr<Surface> createSurface(int32_t width, int32_t height) override;
  // Only surfaces made by this display may be stretched onto it.
  void stretch(Surface& surface, int32_t width, int32_t height) override;

  bool hasFrame() const { return frame_ != nullptr; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // The last presented frame: width x height 0x00RRGGBB values, top row first.
  std::span<const uint32_t> pixels() const;
  uint32_t pixel(int32_t x, int32_t y) const { return pixels()[y * width_ + x]; }
  uint64_t presentedFrames() const { return presentedFrames_; }

 private:
  std::shared_ptr<const std::vector<uint32_t>> frame_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint64_t presentedFrames_ = 0;
};

}  // namespace tamo
