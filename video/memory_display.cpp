/*
 * Keeps the last presented frame in memory by sharing ownership of the surface's pixels instead of
 * copying them.
 */
#include "video/memory_display.h"

#include <cassert>

namespace tamo {

namespace {

class MemorySurface : public Surface {
 public:
  MemorySurface(int32_t width, int32_t height)
      : storage_(std::make_shared<std::vector<uint32_t>>(static_cast<size_t>(width) *
                                                         static_cast<size_t>(height))) {}
  uint32_t* bits() override { return storage_->data(); }
  const std::shared_ptr<std::vector<uint32_t>>& storage() const { return storage_; }

 private:
  std::shared_ptr<std::vector<uint32_t>> storage_;
};

}  // namespace

std::unique_ptr<Surface> MemoryDisplay::createSurface(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  return std::make_unique<MemorySurface>(width, height);
}

void MemoryDisplay::stretch(Surface& surface, int32_t width, int32_t height) {
  auto* own = dynamic_cast<MemorySurface*>(&surface);
  assert(own != nullptr && "a surface of another display");
  // With NDEBUG the assert above is gone, so a foreign surface is ignored here and the previous
  // frame stays.
  if (own == nullptr) return;
  assert(own->storage()->size() == static_cast<size_t>(width) * static_cast<size_t>(height));
  // The shared pointer keeps the pixels alive after the surface is destroyed. While the surface
  // lives, writes through its bits() show in pixels() at once, even before the next stretch().
  frame_ = own->storage();
  width_ = width;
  height_ = height;
  ++presentedFrames_;
}

std::span<const uint32_t> MemoryDisplay::pixels() const {
  if (!frame_) return {};
  return {frame_->data(), frame_->size()};
}

}  // namespace tamo
