#pragma once

#include <QImage>

#include "ui/vic_display.h"
#include "video/surface.h"

namespace tamo {

// Pixel memory for one frame, kept as an image the display paints from directly.
class ImageSurface final : public Surface {
 public:
  ImageSurface(VicDisplay& display, int32_t width, int32_t height)
      : display_(display), image_(width, height, QImage::Format_RGB32) {}
  ~ImageSurface() override { display_.forgetSurface(*this); }

  uint32_t* bits() override { return reinterpret_cast<uint32_t*>(image_.bits()); }
  const QImage& image() const { return image_; }
  bool isNull() const { return image_.isNull(); }

 private:
  VicDisplay& display_;
  QImage image_;
};

}  // namespace tamo
