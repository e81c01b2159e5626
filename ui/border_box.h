#pragma once

#include <QColor>
#include <QWidget>

#include "core/toolkit.h"

namespace tamo {

// The picture box `Boder`: a box whose background shows the border colour.
class BorderBox final : public QWidget {
 public:
  explicit BorderBox(QWidget* parent);

  // Takes a colour in the toolkit's order; repaints only when the colour changes.
  void setBackColour(ToolkitColour colour);
  QColor backColour() const { return colour_; }
  uint64_t repaintRequests() const { return repaintRequests_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  uint64_t repaintRequests_ = 0;
};

QColor fromToolkitColour(ToolkitColour colour);

}  // namespace tamo
