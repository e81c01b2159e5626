/*
 * Copies each frame into a surface it keeps, then has the box stretch it. A new size replaces the
 * surface and forces a full copy; otherwise the flagged rows are enough, because the surface still
 * holds the previous frame.
 */
#include "video/fastblit.h"

#include <cstring>

namespace tamo {

namespace {
constexpr int32_t kDepth = 32;
}

void FastBlit::Blit32(const int32_t* pixels, DisplayBox& box, int32_t width, int32_t height,
                      std::span<const uint8_t> changedRows) {
  if (width <= 0 || height <= 0) return;

  // Row flags count only if there is one per row and the pixels come from the same address as last
  // time; another buffer may differ in rows not flagged.
  bool wholeFrame = changedRows.size() != static_cast<size_t>(height) || pixels != lastPixels_;
  if (width != dibwidth || height != dibheight || dibdepth != kDepth) {
    wholeFrame = true;
    // The old surface goes before the new one is made, so two never exist at once.
    dibsection.reset();
    dibbits = nullptr;
    dibwidth = width;
    dibheight = height;
    dibsection = box.createSurface(width, height);
    if (dibsection) {
      dibbits = dibsection->bits();
    } else if (messageBox_) {
      messageBox_("CreateDIBSection 32 Failed");
    }
  }

  if (dibsection) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (wholeFrame) {
      std::memcpy(dibbits, pixels, rowBytes * static_cast<size_t>(height));
    } else {
      for (int32_t row = 0; row < height; ++row) {
        if (changedRows[row] == 0) continue;
        const size_t first = static_cast<size_t>(row) * static_cast<size_t>(width);
        std::memcpy(dibbits + first, pixels + first, rowBytes);
      }
    }
    box.stretch(*dibsection, width, height);
    lastPixels_ = pixels;
  }
  dibdepth = kDepth;
}

}  // namespace tamo
