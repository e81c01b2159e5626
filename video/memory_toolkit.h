#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/null_toolkit.h"
#include "video/border_lines.h"
#include "video/fastblit.h"
#include "video/memory_display.h"

namespace tamo {

// A toolkit without a window that keeps what the window would show: each presented frame
// goes through FastBlit into memory, and the border box's colour is remembered.
class MemoryToolkit : public NullToolkit {
 public:
  void setBorderColour(ToolkitColour colour) override {
    border_ = colour;
    borderLines_.clear();
  }
  void setBorderLines(const int32_t* pixels, int32_t lines, int32_t firstPictureLine,
                      int32_t pictureLines) override {
    border_ = toToolkitColour(pixels[firstPictureLine]);
    borderLines_.set(pixels, lines, firstPictureLine, pictureLines);
  }
  void presentFrame(const int32_t* pixels, int32_t width, int32_t height) override {
    whole_.reset();
    blit_.Blit32(pixels, display_, width, height);
  }
  void presentChangedFrame(const int32_t* pixels, int32_t width, int32_t height,
                           std::span<const uint8_t> changedRows) override {
    whole_.reset();
    blit_.Blit32(pixels, display_, width, height, changedRows);
  }
  void presentWholeDisplay(const WholeDisplay& display) override {
    blit_.Blit32(display.pixels, display_, display.width, display.height, display.changedRows);
    whole_ = display;
    whole_->pixels = nullptr;  // the display holds the pixels
    whole_->changedRows = {};
  }
  // The geometry of the last presentation when it was a whole display.
  const std::optional<WholeDisplay>& wholeDisplay() const { return whole_; }

  const MemoryDisplay& display() const { return display_; }
  // The border colour as a pixel value (0x00RRGGBB); the conversion is its own inverse.
  int32_t borderPixel() const { return toToolkitColour(border_); }
  // The border line by line, when the machine gave it so; empty otherwise.
  const BorderLines& borderLines() const { return borderLines_; }

 private:
  ToolkitColour border_ = 0;
  std::optional<WholeDisplay> whole_;
  BorderLines borderLines_;
  MemoryDisplay display_;
  FastBlit blit_{[this](const std::string& text) { messageBox(text); }};
};

}  // namespace tamo
