#pragma once

// The 6569 video chip (PAL) in its text modes: the raster counter and its interrupt, the
// screen and character memory it reads in its 16 KB bank, colour RAM, and the border and
// background colours line by line. It keeps its own beam on the machine's clock (the chip
// contract, c64/chip.h): a register access first catches the beam up to its cycle, ending
// and drawing the lines passed; the machine wakes only for what the rest of it sees: a bad
// line's character reads, which hold the processor off the bus, an enabled raster compare,
// line 0's compare in its second cycle, and the frame end.
//
// Bitmap modes and sprites come later: their registers are kept already, the mode of each
// line picks its drawer from one table, and a bitmap line is drawn black for now.

#include <array>
#include <cstdint>

#include "c64/frame.h"
#include "c64/interrupt_lines.h"

namespace tamo::c64 {

// What the video chip reads: its own view of RAM, with the character ROM at $1000-$1FFF of
// banks 0 and 2, and colour RAM on its own 4-bit bus.
struct VideoMemory {
  const uint8_t* ram = nullptr;           // 64 KB
  const uint8_t* characterRom = nullptr;  // 4 KB
  const uint8_t* colourRam = nullptr;     // 1 K cells
};

class Vic {
 public:
  static constexpr int kCyclesPerLine = 63;
  static constexpr int kLinesPerFrame = 312;
  static constexpr int kCyclesPerFrame = kCyclesPerLine * kLinesPerFrame;
  static constexpr int kPictureWidth = 320;
  static constexpr int kPictureHeight = 200;
  static constexpr int kFirstPictureLine = 51;  // the 25-row display window
  // A bad line's timing in cycles of the line, counted from 0 at its start: the chip reads
  // the row's 40 characters in cycles 14-53 (15-54 counting from 1). BA falls three cycles
  // before the first read; in those the processor may still write, at its first read
  // after BA fell it stops, and it goes on in cycle 54.
  static constexpr int kBusRequestCycle = 11;
  static constexpr int kBusRequestLead = 3;
  static constexpr int kProcessorResumesCycle = 54;
  static constexpr int kBadLineCycles = kProcessorResumesCycle - kBusRequestCycle - kBusRequestLead;

  enum Register : uint8_t {
    kControl1 = 0x11,
    kRaster = 0x12,
    kControl2 = 0x16,
    kMemoryPointers = 0x18,
    kInterruptFlags = 0x19,
    kInterruptEnable = 0x1A,
    kSpriteSpriteCollision = 0x1E,
    kSpriteBackgroundCollision = 0x1F,
    kBorderColour = 0x20,
    kBackgroundColour0 = 0x21,
    kBackgroundColour1 = 0x22,
    kBackgroundColour2 = 0x23,
    kBackgroundColour3 = 0x24,
    kLastColour = 0x2E,
  };
  static constexpr uint8_t kRasterInterrupt = 0x01;

  Vic(InterruptLines& lines, const VideoMemory& memory) : lines_(lines), memory_(memory) {}

  void reset();

  // --- the chip contract (c64/chip.h), on the machine's cycle count ---
  uint8_t read(uint16_t reg, uint64_t cycle) {
    catchUp(cycle);
    return read(static_cast<uint8_t>(reg), static_cast<int64_t>(cycle - lineStart_));
  }
  void write(uint16_t reg, uint8_t value, uint64_t cycle);
  // Ends every line that has ended before `cycle`, drawing it while drawing is on.
  void catchUp(uint64_t cycle);
  uint64_t nextEvent() const;
  uint64_t busAvailableFrom(uint64_t cycle) const;
  // At a bad line's bus request due by `now`: the cycle the processor goes on at (see
  // processorResumesAt); `now` when none is due. Each line's request is taken once.
  uint64_t takeBusRequest(uint64_t now);
  // Whether lines are drawn as they end (off while frames are skipped).
  void setDrawing(bool on) { drawing_ = on; }
  // Frames ended since the reset, and the cycle the current frame ends at.
  uint64_t frames() const { return frames_; }
  uint64_t frameEndCycle() const {
    return lineStart_ + static_cast<uint64_t>(kLinesPerFrame - raster_) * kCyclesPerLine;
  }
  uint64_t lineStart() const { return lineStart_; }

  // The snapshot's fields (c64/snapshot.h); a load checks the beam's values.
  template <typename Archive>
  void serialize(Archive& a) {
    a(registers_, raster_, compare_, displayOnInLine30_, interruptFlags_, interruptEnable_,
      bankBase_, lineStart_, frames_, drawing_, lineZeroCompared_, busRequestTaken_, badFrom_,
      frame_, borderOfLine_);
    if constexpr (requires { a.fail(); }) {
      if (raster_ >= kLinesPerFrame || compare_ > 0x1FF || badFrom_ < 0 ||
          badFrom_ >= kCyclesPerLine || (bankBase_ & 0x3FFF) != 0) {
        a.fail();
      }
    }
  }
  // `reg` is taken modulo 64: the registers repeat over $D000-$D3FF. `cycleInLine` is the
  // cycle of the current line the read falls in, from 0; 63 or more is an access that has
  // run into the next line before the machine ended this one. The raster counter shows a
  // line from its first cycle, line 0 from its second.
  uint8_t read(uint8_t reg, int64_t cycleInLine = 1);
  void write(uint8_t reg, uint8_t value);
  // CIA 2's port A bits 0-1 select the bank, inverted: %11 is bank 0 at $0000.
  void selectBank(uint8_t ciaPortA) {
    bankBase_ = static_cast<uint16_t>((3 - (ciaPortA & 3)) << 14);
  }
  uint16_t bankBase() const { return bankBase_; }

  uint16_t rasterLine() const { return raster_; }
  // Ends the current raster line, drawing it when `draw` and it lies in the picture, then
  // moves on to the next line and compares it with the raster compare, except line 0,
  // which the machine compares in its second cycle (compareRaster). Returns true when the
  // frame wrapped to 0.
  bool endLine(bool draw);
  void compareRaster();
  // Whether the current line is a bad line with the registers as they are now: inside the
  // display window, its low three bits equal to YSCROLL, the display switched on at some
  // time in line $30 of this frame.
  bool badLine() const;
  // The cycle of the current line at which BA falls for a bad-line condition holding from
  // cycle `fromCycle` on, or -1 when the line is not bad or no character read is left.
  int busRequestCycle(int64_t fromCycle) const;
  // Where the processor goes on after a bad line of the line starting at `lineStart` whose
  // BA fell at `busRequest`, having run to `now`: its cycles up to the first character
  // read stand (the three it may write in), those after follow the reads.
  static uint64_t processorResumesAt(uint64_t lineStart, uint64_t busRequest, uint64_t now);

  // The whole display as drawn so far, colour indices.
  const Frame& frame() const { return frame_; }
  Frame& frame() { return frame_; }
  // The border colour number each line ended with, for the frame just drawn.
  uint8_t borderColourOfLine(int line) const { return borderOfLine_[line]; }
  // The byte the chip sees at `offset` of its bank.
  uint8_t peekVideo(uint16_t offset) const { return *view(offset); }

 private:
  struct LineSource;
  using LineDrawer = void (*)(const Vic&, const LineSource&, uint8_t* out);
  static void drawStandardText(const Vic&, const LineSource&, uint8_t* out);
  static void drawMulticolourText(const Vic&, const LineSource&, uint8_t* out);
  static void drawExtendedColourText(const Vic&, const LineSource&, uint8_t* out);
  static void drawBlack(const Vic&, const LineSource&, uint8_t* out);
  static const LineDrawer kDrawers[8];

  const uint8_t* view(uint16_t offset) const;
  static uint8_t colour(uint8_t number) { return number & 0x0F; }
  void drawWindow(int line, uint8_t* row) const;
  // What a line of the frame is drawn from: a line drawn from the same again is left as it
  // is, so an unchanged screen costs a comparison a line.
  struct LineInputs {
    std::array<uint8_t, 9> registers{};  // $D011, $D016, $D018, $D020-$D024, the bank
    std::array<uint8_t, 40> codes{};
    std::array<uint8_t, 40> colours{};
    std::array<uint8_t, 40> glyphBits{};
    bool operator==(const LineInputs&) const = default;
  };
  LineInputs inputsOf(int line) const;
  void drawLine(int line);
  uint16_t rasterAt(int64_t cycleInLine) const;
  void updateLine();

  InterruptLines& lines_;
  VideoMemory memory_;

  std::array<uint8_t, 64> registers_{};
  uint16_t raster_ = 0;
  uint16_t compare_ = 0;
  bool displayOnInLine30_ = false;  // what makes this frame's bad lines possible
  uint8_t interruptFlags_ = 0;
  uint8_t interruptEnable_ = 0;
  uint16_t bankBase_ = 0;
  // The beam: the cycle the current line started at, and what of the line is done.
  uint64_t lineStart_ = 0;
  uint64_t frames_ = 0;
  bool drawing_ = true;
  bool lineZeroCompared_ = true;
  bool busRequestTaken_ = false;
  int64_t badFrom_ = 0;  // the cycle of the line from which its bad-line condition holds
  Frame frame_;
  std::array<LineInputs, Frame::kHeight> drawnFrom_{};
  std::array<bool, Frame::kHeight> drawnOnce_{};

 public:
  // The frame was replaced (a snapshot): every line is drawn afresh.
  void forgetDrawnLines() { drawnOnce_.fill(false); }

 private:
  std::array<uint8_t, kLinesPerFrame> borderOfLine_{};
};

}  // namespace tamo::c64
