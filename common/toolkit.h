#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tamo {

// A colour as the toolkit reads it: 0x00BBGGRR, red in the low byte.
using ToolkitColour = int32_t;

// Converts a pixel value (0x00RRGGBB) to the toolkit's byte order.
constexpr ToolkitColour toToolkitColour(int32_t pixel) {
  return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

// A whole display, border included, as a machine that draws its border itself presents it:
// width x height pixels (0x00RRGGBB), the display window at (windowX, windowY) of
// windowWidth x windowHeight, and the rows changed since the last presentation.
struct WholeDisplay {
  const int32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t windowX = 0;
  int32_t windowY = 0;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  std::span<const uint8_t> changedRows;
};

// Everything the machine asks of the front end that hosts it. The Qt window and the
// headless runner implement it; the machine never talks to a window in any other way.
class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Handles pending window events (keys, menus, painting, closing), then returns.
  virtual void pumpEvents() = 0;
  // Blocks until at least one window event has been handled; used while the processor is
  // stopped, so a stopped machine does not spin.
  virtual void waitForEvents() { pumpEvents(); }
  // Modal message with an OK button; returns when it is dismissed.
  virtual void messageBox(const std::string& text) = 0;
  // Modal message with the buttons OK and "Stop"; true when Stop was chosen. Where nobody
  // can choose (by default), it is the plain message, answered OK.
  virtual bool messageBoxOfferingStop(const std::string& text) {
    messageBox(text);
    return false;
  }
  // The program ends; the machine stops running passes once this returns.
  virtual void endProgram() = 0;
  virtual void setCaption(const std::string& caption) = 0;
  virtual void setDisplayForeColour(ToolkitColour colour) = 0;
  virtual void setBorderColour(ToolkitColour colour) = 0;
  // The border colour of each raster line of the frame about to be presented (0x00RRGGBB),
  // for a machine whose border can change within a frame: `lines` colours, the picture
  // showing `pictureLines` lines from `firstPictureLine` on. By default the border takes
  // the colour of the picture's first line.
  virtual void setBorderLines(const int32_t* pixels, int32_t lines, int32_t firstPictureLine,
                              int32_t pictureLines) {
    (void)lines;
    (void)pictureLines;
    setBorderColour(toToolkitColour(pixels[firstPictureLine]));
  }
  // Shows a finished frame of width x height 0x00RRGGBB pixels, top row first.
  virtual void presentFrame(const int32_t* pixels, int32_t width, int32_t height) = 0;
  // The same, told which rows (one flag per row) differ from the frame presented before it:
  // a front end that keeps the last frame need only copy those. By default it shows it whole.
  virtual void presentChangedFrame(const int32_t* pixels, int32_t width, int32_t height,
                                   std::span<const uint8_t> changedRows) {
    (void)changedRows;
    presentFrame(pixels, width, height);
  }
  // Shows a whole display (the front end scales it, its aspect kept). By default as a frame.
  virtual void presentWholeDisplay(const WholeDisplay& display) {
    presentChangedFrame(display.pixels, display.width, display.height, display.changedRows);
  }
  // Refreshes the debugger panel from the machine state; called before every pass in debug mode.
  virtual void refreshDebugger() {}

  // Host time in nanoseconds from a fixed start (by default the system's steady clock).
  virtual int64_t hostNanoseconds();
  // Waits up to `nanoseconds` for window events and handles those that come, without
  // spinning: the pacer's wait (by default a plain sleep, as there are no events).
  virtual void waitForEventsFor(int64_t nanoseconds);
  // Handles pending window events inside a frame that has run long without ending, so the
  // window keeps answering. By default nothing: a headless run takes its keys at frame ends.
  virtual void pumpEventsWithinFrame() {}
};

}  // namespace tamo
