/*
 * Shows presented frames in a widget, repainting no faster than the refresh interval. stretch()
 * only records the newest surface and asks for a repaint; paintEvent() later draws that surface
 * scaled to the widget. One request is pending at most: a running timer or an update() not yet
 * painted.
 */
#include "ui/vic_display.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/image_surface.h"
#include "ui/refresh_pacer.h"

namespace tamo {

VicDisplay::VicDisplay(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  repaintIntervalNs_ = screenRefreshIntervalNs(*this);
  repaintTimer_.setSingleShot(true);
  repaintTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&repaintTimer_, &QTimer::timeout, this, [this] {
    repaintRequested_ = true;
    update();
  });
}

VicDisplay::~VicDisplay() = default;

std::unique_ptr<Surface> VicDisplay::createSurface(int32_t width, int32_t height) {
  auto surface = std::make_unique<ImageSurface>(*this, width, height);
  if (surface->isNull()) return nullptr;
  return surface;
}

void VicDisplay::stretch(Surface& surface, int32_t, int32_t) {
  shown_ = &static_cast<const ImageSurface&>(surface);
  ++stretches_;
  requestRepaint();
}

void VicDisplay::forgetSurface(const ImageSurface& surface) {
  if (shown_ == &surface) shown_ = nullptr;
}

// The newest frame is painted when the repaint comes; frames presented in between are
// never painted, which is what lets the run loop go on at full speed.
void VicDisplay::requestRepaint() {
  if (repaintRequested_ || repaintTimer_.isActive()) return;
  // Before the first paint the clock is invalid, so the wait is 0. With an interval of 16 ms and
  // 10 ms gone since the last paint, 6 ms are left.
  const qint64 wait =
      sinceRepaint_.isValid() ? repaintIntervalNs_ - sinceRepaint_.nsecsElapsed() : 0;
  if (wait <= 0) {
    repaintRequested_ = true;
    update();
  } else {
    repaintTimer_.start(timerMilliseconds(wait));
  }
}

void VicDisplay::paintEvent(QPaintEvent* event) {
  repaintRequested_ = false;
  sinceRepaint_.start();
  ++paints_;
  QPainter painter(this);
  if (shown_ == nullptr) {
    // WA_OpaquePaintEvent stops Qt from erasing the background, so it has to be filled here.
    painter.fillRect(event->rect(), palette().window());
    return;
  }
  painter.drawImage(rect(), shown_->image());
}

}  // namespace tamo
