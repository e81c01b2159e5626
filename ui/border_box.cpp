/*
 * Paints the border around the picture, either in one colour or row by row. The two setters store
 * the new state and ask for a repaint only when something visible changed; `paintEvent` later
 * draws from that state, using the single colour whenever `lines_` is empty.
 */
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
  // Qt then skips erasing the background, so `paintEvent` must cover the whole requested area.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BorderBox::setBackColour(ToolkitColour colour) {
  const QColor newColour = fromToolkitColour(colour);
  // An equal colour is not enough: leftover lines must still be cleared.
  if (newColour == colour_ && lines_.empty()) return;
  colour_ = newColour;
  lines_.clear();
  ++repaintRequests_;
  update();
}

void BorderBox::setBackLines(const int32_t* pixels, int32_t lines, int32_t firstPictureLine,
                             int32_t pictureLines, const QWidget& picture) {
  colour_ = fromToolkitColour(toToolkitColour(pixels[firstPictureLine]));
  const bool moved = picture.geometry() != picture_;
  picture_ = picture.geometry();
  // `set` comes first so that the lines are stored even when the picture has moved.
  if (!lines_.set(pixels, lines, firstPictureLine, pictureLines) && !moved) return;
  ++repaintRequests_;
  update();
}

void BorderBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  if (lines_.empty()) {
    painter.fillRect(area, colour_);
    return;
  }
  // Runs of rows of one colour, each filled once.
  const int32_t fallback = static_cast<int32_t>(colour_.rgb() & 0xFFFFFF);
  // `~pixel` differs from `pixel` in every bit, so the extra step past the bottom always closes
  // the last run.
  int top = area.top();
  int32_t pixel = lines_.pixelOfRow(top, picture_.top(), picture_.height(), fallback);
  for (int row = area.top() + 1; row <= area.bottom() + 1; ++row) {
    const int32_t next = row <= area.bottom()
                             ? lines_.pixelOfRow(row, picture_.top(), picture_.height(), fallback)
                             : ~pixel;
    if (next == pixel) continue;
    painter.fillRect(QRect(area.left(), top, area.width(), row - top), QColor::fromRgb(pixel));
    top = row;
    pixel = next;
  }
}

}  // namespace tamo
