#include "video/fastblit.h"

#include <cstring>

namespace tamo {

namespace {
constexpr int32_t kDepth = 32;
}

void FastBlit::Blit32(const int32_t* pixels, DisplayBox& box, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;

  if (width != dibwidth || height != dibheight || dibdepth != kDepth) {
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
    std::memcpy(dibbits, pixels, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    box.stretch(*dibsection, width, height);
  }
  dibdepth = kDepth;
}

}  // namespace tamo
