#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "video/surface.h"

namespace tamo {

// Presents frames of 32-bit pixels on a display box through a surface it keeps between
// calls, rebuilt only when the frame size changes. Knows nothing of the emulated machine.
class FastBlit {
 public:
  using MessageBox = std::function<void(const std::string&)>;
  explicit FastBlit(MessageBox messageBox) : messageBox_(std::move(messageBox)) {}

  // `changedRows`, one flag per row, names the rows that differ from the frame this blitter
  // presented last from the same pixels; only those are copied. Empty: every row is copied.
  void Blit32(const int32_t* pixels, DisplayBox& box, int32_t width, int32_t height,
              std::span<const uint8_t> changedRows = {});

  int32_t dibwidth = 0;
  int32_t dibheight = 0;
  int32_t dibdepth = 0;  // 32 once a call got past the creation step
  std::unique_ptr<Surface> dibsection;
  uint32_t* dibbits = nullptr;

 private:
  MessageBox messageBox_;
  const int32_t* lastPixels_ = nullptr;  // what the surface holds a copy of
};

}  // namespace tamo
