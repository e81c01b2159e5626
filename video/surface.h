#pragma once

#include <cstdint>
#include <memory>

namespace tamo {

// Pixel memory for one frame: width x height 32-bit 0x00RRGGBB values, top row first,
// rows without gaps.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual uint32_t* bits() = 0;
};

// Where presented frames are shown: it makes surfaces and stretches one onto itself.
class DisplayBox {
 public:
  virtual ~DisplayBox() = default;
  // A new surface of the given size, or nullptr when none can be made.
  virtual std::unique_ptr<Surface> createSurface(int32_t width, int32_t height) = 0;
  // Stretches the whole width x height surface onto the box, filling the box.
  virtual void stretch(Surface& surface, int32_t width, int32_t height) = 0;
};

}  // namespace tamo
