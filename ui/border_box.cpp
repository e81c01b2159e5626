#include "ui/border_box.h"

#include <QPaintEvent>
#include <QPainter>

namespace tamo {
namespace {
constexpr ToolkitColour kDesignColour = 0x0080FF;  // red 255, green 128, blue 0
}

QColor fromToolkitColour(ToolkitColour colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

BorderBox::BorderBox(QWidget* parent) : QWidget(parent), colour_(fromToolkitColour(kDesignColour)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BorderBox::setBackColour(ToolkitColour colour) {
  const QColor newColour = fromToolkitColour(colour);
  if (newColour == colour_) return;
  colour_ = newColour;
  ++repaintRequests_;
  update();
}

void BorderBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), colour_);
}

}  // namespace tamo
