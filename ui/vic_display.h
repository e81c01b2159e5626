#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "common/toolkit.h"
#include "video/surface.h"

namespace tamo {

class ImageSurface;

// The picture box `VicDisplay`: presented frames are stretched onto it. Presenting only
// asks for a repaint, and repaints follow each other no faster than the screen refreshes,
// so the run loop never waits for painting.
class VicDisplay final : public QWidget, public DisplayBox {
 public:
  explicit VicDisplay(QWidget* parent);
  ~VicDisplay() override;

  std::unique_ptr<Surface> createSurface(int32_t width, int32_t height) override;
  // Only surfaces made by this display may be stretched onto it.
  void stretch(Surface& surface, int32_t width, int32_t height) override;

  void setForeColour(ToolkitColour colour) { foreColour_ = colour; }
  ToolkitColour foreColour() const { return foreColour_; }
  uint64_t paints() const { return paints_; }
  uint64_t stretches() const { return stretches_; }
  // The shortest time between two repaints, from the screen's refresh rate.
  qint64 repaintIntervalNs() const { return repaintIntervalNs_; }

  void forgetSurface(const ImageSurface& surface);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void requestRepaint();

  const ImageSurface* shown_ = nullptr;
  ToolkitColour foreColour_ = 0;
  QTimer repaintTimer_;
  QElapsedTimer sinceRepaint_;
  qint64 repaintIntervalNs_ = 0;
  bool repaintRequested_ = false;
  uint64_t paints_ = 0;
  uint64_t stretches_ = 0;
};

}  // namespace tamo
