#pragma once

#include <QColor>
#include <QWidget>

#include "common/toolkit.h"
#include "video/border_lines.h"

namespace tamo {

// The picture box `Boder`: a box whose background shows the border colour.
class BorderBox final : public QWidget {
 public:
  explicit BorderBox(QWidget* parent);

  // Takes a colour in the toolkit's order; repaints only when the colour changes.
  void setBackColour(ToolkitColour colour);
  // The colour line by line instead (see BorderLines), around `picture`, a child of the
  // box; repaints only when a line changes. setBackColour goes back to one colour.
  void setBackLines(const int32_t* pixels, int32_t lines, int32_t firstPictureLine,
                    int32_t pictureLines, const QWidget& picture);
  QColor backColour() const { return colour_; }
  uint64_t repaintRequests() const { return repaintRequests_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
  BorderLines lines_;
  QRect picture_;
  uint64_t repaintRequests_ = 0;
};

QColor fromToolkitColour(ToolkitColour colour);

}  // namespace tamo
