/*
 * Turns the machine's cycle count into raster lines, interrupts, processor stalls and pixels, a
 * whole line at a time. The timed read and write first run catchUp, which ends the lines that have
 * passed; a line is drawn only as it ends, from the registers and memory as they are then, so of
 * several colour changes within one line the last one shows. badFrom_ and busRequestTaken_
 * describe the current line alone and start afresh with the next. nextEvent only predicts: its
 * caller has to bring the beam there with catchUp and collect a bad line's stall with
 * takeBusRequest.
 */
#include "c64/vic.h"

#include <algorithm>

namespace tamo::c64 {
namespace {

constexpr int kColumns = 40;
constexpr int kCellWidth = 8;
constexpr int kTextRows = 25;
constexpr int kFirstBadLine = 0x30;
constexpr int kLastBadLine = 0xF7;
constexpr uint8_t kDisplayEnable = 0x10;
constexpr uint8_t kRowSelect = 0x08;     // 25 rows; 24 when clear
constexpr uint8_t kColumnSelect = 0x08;  // 40 columns; 38 when clear
constexpr uint8_t kExtendedColour = 0x40;
constexpr uint8_t kBitmap = 0x20;
constexpr uint8_t kMulticolour = 0x10;
constexpr uint8_t kScrollMask = 0x07;
constexpr uint8_t kInterruptSources = 0x0F;

void drawCell(uint8_t bits, uint8_t pen, uint8_t background, uint8_t* out) {
  for (int k = 0; k < kCellWidth; ++k) out[k] = (bits & (0x80 >> k)) != 0 ? pen : background;
}

}  // namespace

// What one line of text is drawn from.
struct Vic::LineSource {
  // The pointers lead into live memory and serve for one line's drawing; codes and colours start
  // at the row's first cell, glyphs at the start of the whole character set.
  const uint8_t* codes;    // the row's 40 screen codes
  const uint8_t* colours;  // its 40 colour RAM cells
  const uint8_t* glyphs;   // the character image, 8 bytes a character
  int cellLine;            // 0-7 within the character row
  std::array<uint8_t, 4> background;
};

// Indexed by extended colour (4), bitmap (2) and multicolour (1). The combinations with
// extended colour and another mode bit are invalid and show black on the real chip.
const Vic::LineDrawer Vic::kDrawers[8] = {
    &drawStandardText,       &drawMulticolourText, &drawBlack, &drawBlack,
    &drawExtendedColourText, &drawBlack,           &drawBlack, &drawBlack,
};

// The cleared frame and the forgotten lines go together: with drawnOnce_ still set, a line with
// unchanged inputs would be skipped and stay cleared. drawing_ keeps its setting.
void Vic::reset() {
  registers_.fill(0);
  raster_ = 0;
  compare_ = 0;
  displayOnInLine30_ = false;
  interruptFlags_ = 0;
  interruptEnable_ = 0;
  bankBase_ = 0;
  frame_.clear();
  forgetDrawnLines();
  borderOfLine_.fill(0);
  lineStart_ = 0;
  frames_ = 0;
  lineZeroCompared_ = true;  // power-on starts in line 0's second half
  busRequestTaken_ = false;
  badFrom_ = 0;
  updateLine();
}

void Vic::catchUp(uint64_t cycle) {
  while (cycle >= lineStart_ + kCyclesPerLine) {
    lineStart_ += kCyclesPerLine;
    busRequestTaken_ = false;
    badFrom_ = 0;
    if (endLine(drawing_)) {
      ++frames_;
      lineZeroCompared_ = false;
    }
  }
  // Line 0 is compared in its second cycle.
  if (!lineZeroCompared_ && cycle > lineStart_) {
    lineZeroCompared_ = true;
    compareRaster();
  }
}

void Vic::write(uint16_t reg, uint8_t value, uint64_t cycle) {
  catchUp(cycle);
  // Only a change from not bad to bad moves badFrom_. A store at cycle 20 that makes the line bad
  // gives a request at 20 and a first held read at 23; a store that leaves a bad line bad keeps
  // the earlier start.
  const bool wasBad = badLine();
  write(static_cast<uint8_t>(reg), value);
  // A store to $D011 can make the line bad from its cycle on.
  if (!wasBad && badLine()) badFrom_ = static_cast<int64_t>(cycle - lineStart_);
}

// The frame end is the fallback, so there is always an answer. A request not yet taken keeps the
// result at or before its cycle until takeBusRequest takes it or the line ends.
uint64_t Vic::nextEvent() const {
  uint64_t next = frameEndCycle();
  if (!lineZeroCompared_) next = std::min(next, lineStart_ + 1);
  if (!busRequestTaken_) {
    const int request = busRequestCycle(badFrom_);
    if (request >= 0) next = std::min(next, lineStart_ + static_cast<uint64_t>(request));
  }
  // The next bad line's request: the condition is known from line $30 on.
  if (raster_ < kFirstBadLine) {
    next = std::min(next,
                    lineStart_ + static_cast<uint64_t>(kFirstBadLine - raster_) * kCyclesPerLine);
  } else if (displayOnInLine30_ && raster_ < kLastBadLine) {
    const int scroll = registers_[kControl1] & kScrollMask;
    const int line = raster_ + 1 + ((scroll - (raster_ + 1)) & kScrollMask);
    if (line <= kLastBadLine) {
      next = std::min(next, lineStart_ + static_cast<uint64_t>(line - raster_) * kCyclesPerLine +
                                kBusRequestCycle);
    }
  }
  // Only a compare further down this frame counts. One at or above the beam has to wait for the
  // next frame, and the frame end wakes the machine before that; lines from 312 up never come.
  if ((interruptEnable_ & kRasterInterrupt) != 0 && compare_ > raster_ &&
      compare_ < kLinesPerFrame) {
    next = std::min(next, lineStart_ + static_cast<uint64_t>(compare_ - raster_) * kCyclesPerLine);
  }
  return next;
}

// The flag is set only when a request is really due, so calling too early does not use up the
// line's stall.
uint64_t Vic::takeBusRequest(uint64_t now) {
  if (busRequestTaken_) return now;
  const int request = busRequestCycle(badFrom_);
  if (request < 0 || lineStart_ + static_cast<uint64_t>(request) > now) return now;
  busRequestTaken_ = true;
  return processorResumesAt(lineStart_, lineStart_ + static_cast<uint64_t>(request), now);
}

// For a line bad from its start, cycles 14 to 53 are answered with 54 and others come back
// unchanged. It looks at the current line only and does not move the beam.
uint64_t Vic::busAvailableFrom(uint64_t cycle) const {
  const int request = busRequestCycle(badFrom_);
  if (request < 0) return cycle;
  const uint64_t low = lineStart_ + static_cast<uint64_t>(request) + kBusRequestLead;
  const uint64_t high = lineStart_ + kProcessorResumesCycle;
  return cycle >= low && cycle < high ? high : cycle;
}

// RAM or ROM is chosen for the start address alone, yet callers index on from the pointer. That
// works because screens start on 1 KB and character sets on 2 KB boundaries, so neither runs
// across an edge of the ROM's window or of the bank.
const uint8_t* Vic::view(uint16_t offset) const {
  offset &= 0x3FFF;
  if ((bankBase_ & 0x4000) == 0 && (offset & 0x3000) == 0x1000) {
    return memory_.characterRom + (offset & 0x0FFF);
  }
  return memory_.ram + bankBase_ + offset;
}

uint16_t Vic::rasterAt(int64_t cycleInLine) const {
  uint16_t line = raster_;
  if (cycleInLine >= kCyclesPerLine) {
    line = line + 1 == kLinesPerFrame ? 0 : line + 1;
    cycleInLine -= kCyclesPerLine;
  }
  return line == 0 && cycleInLine == 0 ? kLinesPerFrame - 1 : line;
}

uint8_t Vic::read(uint8_t reg, int64_t cycleInLine) {
  reg &= 0x3F;
  switch (reg) {
    case kControl1:
      return static_cast<uint8_t>((registers_[reg] & 0x7F) | (rasterAt(cycleInLine) >> 8) << 7);
    case kRaster:
      return static_cast<uint8_t>(rasterAt(cycleInLine));
    case kControl2:
      return registers_[reg] | 0xC0;
    case kMemoryPointers:
      return registers_[reg] | 0x01;
    case kInterruptFlags: {
      // Bit 7 is worked out at each read from the enabled flags, and reading acknowledges nothing.
      const bool held = (interruptFlags_ & interruptEnable_) != 0;
      return interruptFlags_ | 0x70 | (held ? 0x80 : 0);
    }
    case kInterruptEnable:
      return interruptEnable_ | 0xF0;
    case kSpriteSpriteCollision:
    case kSpriteBackgroundCollision:
      return 0;  // no sprites drawn yet, so nothing collides
    default:
      // Colours are four bits wide; the upper four read as ones.
      if (reg >= kBorderColour && reg <= kLastColour) return registers_[reg] | 0xF0;
      if (reg > kLastColour) return 0xFF;
      return registers_[reg];
  }
}

void Vic::write(uint8_t reg, uint8_t value) {
  reg &= 0x3F;
  // Taken before the store so that only a change from unequal to equal raises the interrupt.
  // Writing the same compare again in its own line, after an acknowledge, does not raise it a
  // second time.
  const bool wasEqual = compare_ == raster_;
  switch (reg) {
    case kControl1:
      registers_[reg] = value;
      // Only ever switched on here: clearing the bit later in line $30 does not take back this
      // frame's bad lines.
      if (raster_ == kFirstBadLine && (value & kDisplayEnable) != 0) displayOnInLine30_ = true;
      // Bit 7 of the value becomes bit 8 of the compare ($80 << 1 is $100); the low eight bits
      // stay as $D012 set them.
      compare_ = static_cast<uint16_t>((compare_ & 0xFF) | (value & 0x80) << 1);
      break;
    case kRaster:
      compare_ = static_cast<uint16_t>((compare_ & 0x100) | value);
      break;
    case kInterruptFlags:
      interruptFlags_ &= ~(value & kInterruptSources);  // a 1 acknowledges
      updateLine();
      return;
    case kInterruptEnable:
      interruptEnable_ = value & kInterruptSources;
      updateLine();
      return;
    default:
      registers_[reg] = value;
      return;
  }
  // Setting the compare to the line being drawn raises the interrupt on that line.
  if (!wasEqual) compareRaster();
}

// The flag is set even while the interrupt is disabled, so enabling it later pulls the IRQ line at
// once if the flag was not acknowledged.
void Vic::compareRaster() {
  if (raster_ != compare_) return;
  interruptFlags_ |= kRasterInterrupt;
  updateLine();
}

// Must follow each change to the flags or the enable bits, as the IRQ line is held by level and
// not recomputed elsewhere.
void Vic::updateLine() {
  lines_.setIrq(InterruptLines::kVic, (interruptFlags_ & interruptEnable_) != 0);
}

bool Vic::endLine(bool draw) {
  // The border and the drawing belong to the line that is ending, so both come before raster_
  // moves on.
  borderOfLine_[raster_] = registers_[kBorderColour] & 0x0F;
  if (draw) drawLine(raster_);
  bool wrapped = false;
  if (++raster_ == kLinesPerFrame) {
    raster_ = 0;
    wrapped = true;
  } else {
    compareRaster();
  }
  if (raster_ == kFirstBadLine) {
    // Entering line $30 replaces the last frame's value; a store during the line can still switch
    // it on.
    displayOnInLine30_ = (registers_[kControl1] & kDisplayEnable) != 0;
  }
  return wrapped;
}

// With YSCROLL 3 the bad lines are 51, 59 and so on to 243, 25 in all. The answer follows $D011
// and can change in mid-line.
bool Vic::badLine() const {
  const uint8_t control = registers_[kControl1];
  return displayOnInLine30_ && raster_ >= kFirstBadLine && raster_ <= kLastBadLine &&
         (raster_ & kScrollMask) == (control & kScrollMask);
}

int Vic::busRequestCycle(int64_t fromCycle) const {
  if (!badLine()) return -1;
  // A condition from cycle 0 gives 11, one from 30 gives 30. The latest that counts is 50, whose
  // first read would be 53; from 51 on nothing is left to hold the processor for.
  const int64_t cycle = std::max<int64_t>(fromCycle, kBusRequestCycle);
  return cycle + kBusRequestLead < kProcessorResumesCycle ? static_cast<int>(cycle) : -1;
}

uint64_t Vic::processorResumesAt(uint64_t lineStart, uint64_t busRequest, uint64_t now) {
  // For a line starting at 0 with its request at 11, the first read is 14: a processor that has
  // run to 12 goes on at 54, one that has run to 16 has two cycles to make up and goes on at 56.
  const uint64_t firstRead = busRequest + kBusRequestLead;
  const uint64_t resume = lineStart + kProcessorResumesCycle;
  if (firstRead >= resume) return now;
  return now <= firstRead ? resume : resume + (now - firstRead);
}

// The whole line in the frame: the border from the line's border colour, the display window
// between.
Vic::LineInputs Vic::inputsOf(int line) const {
  // Whatever can change a line's pixels must be in here. If drawing comes to depend on another
  // register or memory cell that is not added, drawLine will take a changed line for the same and
  // leave the old row standing.
  LineInputs inputs;
  const uint8_t control1 = registers_[kControl1];
  inputs.registers = {control1,
                      registers_[kControl2],
                      registers_[kMemoryPointers],
                      registers_[kBorderColour],
                      registers_[kBackgroundColour0],
                      registers_[kBackgroundColour1],
                      registers_[kBackgroundColour2],
                      registers_[kBackgroundColour3],
                      static_cast<uint8_t>(bankBase_ >> 14)};
  const int textLine = line - kFirstBadLine - (control1 & kScrollMask);
  // Lines without text keep their cell arrays at zero, so changes in screen memory do not make
  // them be drawn again.
  if (line < kFirstPictureLine || line >= kFirstPictureLine + kPictureHeight || textLine < 0 ||
      textLine >= kTextRows * 8) {
    return inputs;
  }
  const uint8_t pointers = registers_[kMemoryPointers];
  const int cells = (textLine >> 3) * kColumns;
  const uint8_t* codes = view(static_cast<uint16_t>((pointers >> 4) * 0x400 + cells));
  const uint8_t* glyphs = view(static_cast<uint16_t>(((pointers >> 1) & 7) * 0x800));
  const uint8_t codeMask = (control1 & kExtendedColour) != 0 ? 0x3F : 0xFF;
  for (int column = 0; column < kColumns; ++column) {
    inputs.codes[column] = codes[column];
    inputs.colours[column] = memory_.colourRam[cells + column];
    inputs.glyphBits[column] = glyphs[(codes[column] & codeMask) * 8 + (textLine & 7)];
  }
  return inputs;
}

void Vic::drawLine(int line) {
  const int y = line - Frame::kFirstLine;
  if (y < 0 || y >= Frame::kHeight) return;
  const LineInputs inputs = inputsOf(line);
  // The stored inputs describe the row now in the frame. This holds over skipped frames too, as
  // they touch neither; code that changes the frame by other means has to call forgetDrawnLines.
  if (drawnOnce_[y] && inputs == drawnFrom_[y]) return;
  drawnFrom_[y] = inputs;
  drawnOnce_[y] = true;
  std::array<uint8_t, Frame::kWidth> drawn;
  drawn.fill(colour(registers_[kBorderColour]));
  if (line >= kFirstPictureLine && line < kFirstPictureLine + kPictureHeight) {
    drawWindow(line, drawn.data() + Frame::kWindowX);
  }
  frame_.setRow(y, drawn.data());
}

// `row` is the window's first pixel, and each path fills all 320 from there.
void Vic::drawWindow(int line, uint8_t* row) const {
  const int y = line - kFirstPictureLine;
  const uint8_t control1 = registers_[kControl1];
  const uint8_t control2 = registers_[kControl2];
  const uint8_t border = colour(registers_[kBorderColour]);
  // With 24 rows the border takes four lines at each end of the window: 51-54 and 247-250.
  const bool rowsCovered = (control1 & kRowSelect) == 0 && (y < 4 || y >= kPictureHeight - 4);
  if ((control1 & kDisplayEnable) == 0 || rowsCovered) {
    std::fill(row, row + kPictureWidth, border);
    return;
  }

  LineSource source;
  for (int i = 0; i < 4; ++i) source.background[i] = colour(registers_[kBackgroundColour0 + i]);
  // The text starts YSCROLL lines below the first bad line; above and below it the chip
  // idles and shows the background.
  const int textLine = line - kFirstBadLine - (control1 & kScrollMask);
  if (textLine < 0 || textLine >= kTextRows * 8) {
    std::fill(row, row + kPictureWidth, source.background[0]);
  } else {
    const uint8_t pointers = registers_[kMemoryPointers];
    const int cells = (textLine >> 3) * kColumns;
    // A value of $15 in $D018 puts the screen at $0400 and the characters at $1000 of the bank,
    // which in banks 0 and 2 is the character ROM.
    source.codes = view(static_cast<uint16_t>((pointers >> 4) * 0x400 + cells));
    source.colours = memory_.colourRam + cells;
    source.glyphs = view(static_cast<uint16_t>(((pointers >> 1) & 7) * 0x800));
    source.cellLine = textLine & 7;
    // XSCROLL moves the picture right; the cells pushed past the edge are cut off.
    std::array<uint8_t, kPictureWidth + kCellWidth> shifted;
    const int scroll = control2 & kScrollMask;
    std::fill(shifted.begin(), shifted.begin() + scroll, source.background[0]);
    // The mode bits $40, $20 and $10 move down to 4, 2 and 1, the table's index: extended colour
    // alone gives 4.
    const int mode =
        ((control1 & (kExtendedColour | kBitmap)) >> 4) | ((control2 & kMulticolour) >> 4);
    // The array is not initialised, so a drawer must write all 320 pixels. The furthest shift, 7,
    // ends at 327 and fits in the 328.
    kDrawers[mode](*this, source, shifted.data() + scroll);
    std::copy_n(shifted.begin(), kPictureWidth, row);
  }
  // Done last, so that the border covers the scrolled cells: 7 pixels on the left and 9 on the
  // right leave 304, or 38 columns.
  if ((control2 & kColumnSelect) == 0) {
    std::fill(row, row + 7, border);
    std::fill(row + kPictureWidth - 9, row + kPictureWidth, border);
  }
}

void Vic::drawStandardText(const Vic& vic, const LineSource& source, uint8_t* out) {
  for (int column = 0; column < kColumns; ++column, out += kCellWidth) {
    const uint8_t bits = source.glyphs[source.codes[column] * 8 + source.cellLine];
    drawCell(bits, vic.colour(source.colours[column]), source.background[0], out);
  }
}

// A cell whose colour has bit 3 set is drawn in pixel pairs: %00 background 0, %01
// background 1, %10 background 2, %11 the cell's colour 0-7. Other cells are as in
// standard text with colours 0-7.
void Vic::drawMulticolourText(const Vic& vic, const LineSource& source, uint8_t* out) {
  for (int column = 0; column < kColumns; ++column, out += kCellWidth) {
    const uint8_t bits = source.glyphs[source.codes[column] * 8 + source.cellLine];
    const uint8_t cellColour = source.colours[column] & 0x0F;
    const uint8_t pen = vic.colour(cellColour & 7);
    if ((cellColour & 8) == 0) {
      drawCell(bits, pen, source.background[0], out);
      continue;
    }
    for (int pair = 0; pair < 4; ++pair) {
      // The leftmost pair is in the top bits: $1B (%00011011) gives backgrounds 0, 1 and 2 and
      // then the pen, each two pixels wide.
      const int value = (bits >> (6 - 2 * pair)) & 3;
      const uint8_t pixel = value == 3 ? pen : source.background[value];
      out[2 * pair] = out[2 * pair + 1] = pixel;
    }
  }
}

// The top two bits of the screen code pick one of four backgrounds; the other six pick
// one of the first 64 characters.
void Vic::drawExtendedColourText(const Vic& vic, const LineSource& source, uint8_t* out) {
  for (int column = 0; column < kColumns; ++column, out += kCellWidth) {
    // Code $81 shows character 1 on background 2.
    const uint8_t code = source.codes[column];
    const uint8_t bits = source.glyphs[(code & 0x3F) * 8 + source.cellLine];
    drawCell(bits, vic.colour(source.colours[column]), source.background[code >> 6], out);
  }
}

void Vic::drawBlack(const Vic&, const LineSource&, uint8_t* out) {
  std::fill(out, out + kColumns * kCellWidth, uint8_t{0});
}

}  // namespace tamo::c64
