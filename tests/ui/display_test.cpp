/*
 * Checks how frames and border colours reach the screen. Presenting a frame only requests a
 * repaint; the painting happens while events are pumped, and no faster than the screen refreshes.
 * The tests therefore compare paint counts before and after pumping, and grab the widgets to read
 * single pixels back.
 */
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

constexpr int32_t kTopColour = 0x00FF0000;
constexpr int32_t kBottomColour = 0x000000FF;
constexpr int32_t kFirstRowColour = 0x0000FF00;
constexpr int32_t kLastRowColour = 0x00FFFFFF;

// The first and last rows have colours of their own, so a stretch that drops or shifts an edge row
// is caught, while the two halves show that the picture is the right way up.
std::vector<int32_t> testFrame() {
  std::vector<int32_t> frame(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    const int32_t colour = y == 0                   ? kFirstRowColour
                           : y == kScreenHeight - 1 ? kLastRowColour
                           : y < kScreenHeight / 2  ? kTopColour
                                                    : kBottomColour;
    std::fill_n(frame.begin() + y * kScreenWidth, kScreenWidth, colour);
  }
  return frame;
}

int32_t rgbAt(const QImage& image, int x, int y) {
  // QImage::pixel returns the alpha in the top byte; masking it off leaves a value comparable with
  // the 0x00RRGGBB constants.
  return static_cast<int32_t>(image.pixel(x, y) & 0xFFFFFF);
}

class DisplayTest : public WindowTest {
 protected:
  // The window has to be shown, as hidden widgets receive no paint events.
  DisplayTest() { window.showCentred(); }

  // Pumps until the display has painted `count` more times.
  void pumpUntilPainted(uint64_t count) {
    const uint64_t target = display->paints() + count;
    QElapsedTimer waited;
    waited.start();
    // Gives up after five seconds without failing, so a display that never paints is caught by the
    // caller's own expectations.
    while (display->paints() < target && waited.elapsed() < 5000) {
      window.pumpEvents();
      QThread::msleep(1);
    }
  }

  VicDisplay* display = control<VicDisplay>("VicDisplay");
  BorderBox* border = control<BorderBox>("Boder");
};

TEST_F(DisplayTest, FrameIsStretchedOntoThePictureBox) {
  const std::vector<int32_t> frame = testFrame();
  window.presentFrame(frame.data(), kScreenWidth, kScreenHeight);
  pumpUntilPainted(1);

  const QImage shown = display->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(320, 208));
  EXPECT_EQ(rgbAt(shown, 5, 0), kFirstRowColour);
  EXPECT_EQ(rgbAt(shown, 160, 50), kTopColour);
  EXPECT_EQ(rgbAt(shown, 319, 150), kBottomColour);
  EXPECT_EQ(rgbAt(shown, 5, 207), kLastRowColour);
}

TEST_F(DisplayTest, PresentingOnlyAsksForARepaint) {
  // The paint caused by showing the window must be over before counting starts, or it would be
  // taken for the frame's.
  pumpUntilPainted(1);  // the first show
  const uint64_t paints = display->paints();
  const std::vector<int32_t> frame = testFrame();
  window.presentFrame(frame.data(), kScreenWidth, kScreenHeight);
  EXPECT_EQ(display->paints(), paints);
  pumpUntilPainted(1);
  EXPECT_EQ(display->paints(), paints + 1);
}

// However fast frames come, the display paints no more often than the screen refreshes.
TEST_F(DisplayTest, RepaintsFollowNoFasterThanTheScreenRefreshes) {
  pumpUntilPainted(1);
  const uint64_t paints = display->paints();
  const std::vector<int32_t> frame = testFrame();
  QElapsedTimer elapsed;
  elapsed.start();
  for (int i = 0; i < 300; ++i) {
    window.presentFrame(frame.data(), kScreenWidth, kScreenHeight);
    window.pumpEvents();
  }
  // Whole intervals elapsed, plus one for a paint right at the start: 50 ms at 10 ms each allow
  // six paints.
  const qint64 allowed = elapsed.nsecsElapsed() / display->repaintIntervalNs() + 1;
  EXPECT_LE(static_cast<qint64>(display->paints() - paints), allowed);
  // Every presented frame is stretched, even those replaced by a newer one before they could be
  // painted.
  EXPECT_EQ(display->stretches(), 300u);
}

TEST_F(DisplayTest, BorderBoxTakesTheColourAndRepaintsOnlyOnAChange) {
  const uint64_t requests = border->repaintRequests();
  window.setBorderColour(toToolkitColour(0x123456));
  // The same colour again must not add a repaint request, so the count rises by one for the two
  // calls.
  window.setBorderColour(toToolkitColour(0x123456));
  EXPECT_EQ(border->backColour(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(border->repaintRequests(), requests + 1);

  window.pumpEvents();
  const QImage shown = border->grab().toImage();
  EXPECT_EQ(rgbAt(shown, 2, 2), 0x123456);
  EXPECT_EQ(rgbAt(shown, 359, 262), 0x123456);
}

class PictureDisplayTest : public WindowTest {
 protected:
  PictureDisplayTest() : WindowTest(pictureCode()) {}
};

TEST_F(PictureDisplayTest, BorderColourComesFromTheFirstDrawnLine) {
  m.runFrames(2);
  // The expected colour takes the same trip through the toolkit's format, so both sides of the
  // comparison have been converted alike.
  EXPECT_EQ(control<BorderBox>("Boder")->backColour(),
            fromToolkitColour(toToolkitColour(m.VICgreen)));
}

}  // namespace
}  // namespace tamo::test
