// The 6569's line: its 63 cycles, the counters, bad lines, BA, the raster interrupt and the
// registers.

#include <algorithm>
#include <cstring>

#include "c64/vic_ii.h"

namespace tamo::c64 {
namespace {

constexpr int kFirstBadLine = 0x30;
constexpr int kLastBadLine = 0xF7;
constexpr uint8_t kDisplayEnable = 0x10;
constexpr uint8_t kExtendedColour = 0x40;
constexpr uint8_t kBitmap = 0x20;
constexpr int kFirstBadLineBusCycle = 12;  // BA falls three cycles before the first c-access
constexpr int kLastMatrixCycle = 54;
constexpr int kFirstMatrixCycle = 15;
constexpr int kFirstGraphicsCycle = 16;
constexpr int kLastGraphicsCycle = 55;
constexpr int kBusTakenAfter = 3;  // cycles of BA low before the chip has the bus

// The sprites whose BA is low in cycle c (1-63): from three cycles before the first
// s-access to the end of the second fetch cycle.
constexpr std::array<uint8_t, 64> kSpritesHoldingBus = [] {
  std::array<uint8_t, 64> table{};
  for (int n = 0; n < 8; ++n) {
    for (int k = -3; k <= 1; ++k) {
      int cycle = VicII::firstSpriteCycle(n) + k;
      if (cycle < 1) cycle += 63;
      if (cycle > 63) cycle -= 63;
      table[cycle] |= static_cast<uint8_t>(1 << n);
    }
  }
  return table;
}();
// The cycles, as bits 1-63, in which each sprite holds BA low while its DMA is on.
constexpr std::array<uint64_t, 8> kSpriteBusCycles = [] {
  std::array<uint64_t, 8> cycles{};
  for (int cycle = 1; cycle <= 63; ++cycle) {
    for (int n = 0; n < 8; ++n) {
      if ((kSpritesHoldingBus[cycle] & (1 << n)) != 0) cycles[n] |= uint64_t{1} << cycle;
    }
  }
  return cycles;
}();
constexpr uint64_t kBadLineBusCycles =
    ((uint64_t{1} << (kLastMatrixCycle + 1)) - 1) & ~((uint64_t{1} << kFirstBadLineBusCycle) - 1);
// The cycle sprite n's BA falls in: three before its first s-access.
constexpr std::array<int, 8> kSpriteBusStart = [] {
  std::array<int, 8> start{};
  for (int n = 0; n < 8; ++n) {
    start[n] = VicII::firstSpriteCycle(n) - 3;
    if (start[n] < 1) start[n] += 63;
  }
  return start;
}();

}  // namespace

void VicII::reset() {
  ++version_;
  spriteX_.fill(0);
  spriteY_.fill(0);
  control1_ = control2_ = 0;
  compare_ = 0;
  spriteEnable_ = yExpand_ = memoryPointers_ = 0;
  interruptFlags_ = interruptEnable_ = 0;
  priority_ = spriteMulticolour_ = xExpand_ = 0;
  spriteSpriteCollision_ = spriteBackgroundCollision_ = 0;
  colours_.fill(0);
  lightPenX_ = lightPenY_ = 0;
  lightPenLatched_ = false;
  justReset_ = true;
  framesEnded_ = 0;
  // The next cycle starts line 0.
  cycle_ = 1;
  line_ = kLinesPerFrame - 1;
  raster_ = kLinesPerFrame - 1;
  vc_ = vcBase_ = 0;
  rc_ = vmli_ = 0;
  refresh_ = 0xFF;
  displayState_ = false;
  denInLine30_ = false;
  busLowRun_ = 0;
  bankBase_ = 0;
  matrixChar_.fill(0);
  matrixColour_.fill(0);
  gData_.fill(0);
  gChar_.fill(0);
  gColour_.fill(0);
  spriteDma_ = spriteDisplay_ = 0;
  expansionFlipFlop_ = 0xFF;
  mc_.fill(0);
  mcBase_.fill(0);
  spritePointer_.fill(0);
  fetchedSprite_.fill(0);
  shift_.fill(SpriteShift{});
  drawnTo_ = kPixelsPerLine;  // nothing of the line before is left to draw
  flushes_ = 0;
  mainBorder_ = verticalBorder_ = true;
  lazyColumns_ = 0;
  for (int row = 0; row < VicFrame::kHeight; ++row) forgetLine(row);
  forgetMatrixRows();
  updateIrq();
}

void VicII::setFrame(const VicFrame& frame) {
  frame_ = frame;
  for (int row = 0; row < VicFrame::kHeight; ++row) forgetLine(row);
}

// --- running ---

void VicII::catchUp(uint64_t cycle) {
  while (now_ < cycle) {
    const uint64_t left = cycle - now_;
    const int to = bulkAllowed_
                       ? static_cast<int>(std::min<uint64_t>(kCyclesPerLine, cycle_ - 1 + left))
                       : cycle_;
    const int from = cycle_;
    runSpan(from, to);
    now_ += static_cast<uint64_t>(to - from + 1);
    if (to - from + 1 == kCyclesPerLine) ++bulkLines_;
    cycle_ = to == kCyclesPerLine ? 1 : to + 1;
  }
}

void VicII::runSpan(int from, int to) {
  const auto in = [from, to](int cycle) { return from <= cycle && cycle <= to; };
  if (from == 1) startLine();
  if (line_ == 0 && in(2)) {
    raster_ = 0;
    compareRaster();
  }
  // Without an access inside the span the condition holds for all of it or none.
  const bool bad = badLineCondition();
  if (bad) displayState_ = true;
  const int busLowBefore = busLowRun_;

  // Sprites 3-7 fetch in cycles 1-10.
  if (from <= 10 && spriteDma_ != 0) runSpriteSlots(3, 8, from, to);
  // DRAM refresh in cycles 11-15.
  if (const int refreshes = std::min(to, 15) - std::max(from, 11) + 1; refreshes > 0) {
    refresh_ = static_cast<uint8_t>(refresh_ - refreshes);
  }
  if (in(14)) {
    vc_ = vcBase_;
    vmli_ = 0;
    if (bad) rc_ = 0;
  }
  if (in(15)) spriteCounterStep15();
  if (in(16)) spriteCounterStep16();
  // c-accesses in phi2 of cycles 15-54 on a bad line, g-accesses in phi1 of 16-55. The chip
  // has the bus only from the fourth cycle of BA low; before, it reads $FF. On a bad line
  // the chip is in the display state throughout, so the c-access of a cycle stores where
  // VMLI stands after that cycle's g-access, and all c-accesses can go first.
  if (bad) {
    const int first = std::max(from, kFirstMatrixCycle);
    const int last = std::min(to, kLastMatrixCycle);
    if (first <= last) cAccesses(first, last, from, busLowBefore);
  }
  const int firstColumn = std::max(from, kFirstGraphicsCycle) - kFirstGraphicsCycle;
  const int lastColumn = std::min(to, kLastGraphicsCycle) - kFirstGraphicsCycle;
  if (firstColumn <= lastColumn) gAccesses(firstColumn, lastColumn);
  if (in(55)) {
    spriteExpansionStep55();
    checkSpriteDma();
  }
  if (in(56)) checkSpriteDma();
  if (in(58)) {
    if (rc_ == 7) {
      vcBase_ = vc_;
      displayState_ = bad;
    }
    if (displayState_) rc_ = (rc_ + 1) & 7;
    loadSpriteCounters58();
  }
  // Sprites 0-2 fetch in cycles 58-63.
  if (to >= 58 && spriteDma_ != 0) runSpriteSlots(0, 3, from, to);
  // How long BA has been low at the end of the span.
  int run = 0;
  int cycle = to;
  while (cycle >= from && busLowInCycle(cycle) && run < 8) {
    ++run;
    --cycle;
  }
  if (cycle < from) run += busLowBefore;
  busLowRun_ = std::min(run, 8);
}

void VicII::startLine() {
  finishLine();
  if (++line_ == kLinesPerFrame) {
    line_ = 0;
    if (!justReset_) ++framesEnded_;  // the first line after a reset starts, no frame ends
    justReset_ = false;
    lightPenLatched_ = false;
    refresh_ = 0xFF;
    vcBase_ = 0;  // outside the bad lines; line 0 as good as any
  } else {
    raster_ = static_cast<uint16_t>(line_);
    compareRaster();
  }
  if (line_ == kFirstBadLine) denInLine30_ = (control1_ & kDisplayEnable) != 0;
  drawnTo_ = 0;
  flushes_ = 0;
  lineSpriteSprite_ = lineSpriteBackground_ = 0;
  for (SpriteShift& shift : shift_) {
    shift.shifted = -1;  // a sprite running past the line's end is cut off
    shift.loadAt = -1;
  }
}

void VicII::compareRaster() {
  if (raster_ == compare_) raiseInterrupt(kRasterInterrupt);
}

bool VicII::badLineCondition() const {
  return denInLine30_ && raster_ >= kFirstBadLine && raster_ <= kLastBadLine &&
         (raster_ & 7) == (control1_ & 7);
}

uint8_t VicII::spritesSwitchingOn() const {
  if ((spriteEnable_ & ~spriteDma_) == 0) return 0;
  uint8_t on = 0;
  for (int n = 0; n < 8; ++n) {
    if (spriteY_[n] == (raster_ & 0xFF)) on |= static_cast<uint8_t>(1 << n);
  }
  return on & spriteEnable_ & ~spriteDma_;
}

bool VicII::busLowInCycle(int cycle) const {
  if (badLineCondition() && cycle >= kFirstBadLineBusCycle && cycle <= kLastMatrixCycle) {
    return true;
  }
  uint8_t dma = spriteDma_;
  if (cycle == 55 || cycle == 56) dma |= spritesSwitchingOn();
  return (dma & kSpritesHoldingBus[cycle]) != 0;
}

void VicII::checkSpriteDma() {
  const uint8_t on = spritesSwitchingOn();
  if (on == 0) return;
  spriteDma_ |= on;
  for (int n = 0; n < 8; ++n) {
    if ((on & (1 << n)) != 0) mcBase_[n] = 0;
  }
  expansionFlipFlop_ &= static_cast<uint8_t>(~(on & yExpand_));
}

uint8_t VicII::fetch(uint16_t address) const {
  address &= 0x3FFF;
  if ((bankBase_ & 0x4000) == 0 && (address & 0x3000) == 0x1000) {
    return memory_.characterRom[address & 0x0FFF];
  }
  return memory_.ram[bankBase_ | address];
}

void VicII::cAccess(int index, int counter, bool busTaken) {
  // VMLI counts to 63 but the line buffer has 40 cells: a fetch past them is lost.
  if (index >= static_cast<int>(matrixChar_.size())) return;
  if (busTaken) {
    matrixChar_[index] = fetch(static_cast<uint16_t>((memoryPointers_ & 0xF0) << 6 | counter));
    matrixColour_[index] = memory_.colourRam[counter] & 0x0F;
  } else {
    // The processor still drives the bus: the chip sees $FF.
    matrixChar_[index] = 0xFF;
    matrixColour_[index] = 0x0F;
  }
}

// The c-accesses of cycles `first`-`last` of a bad line. On a bad line the chip is in the
// display state throughout, so the c-access of a cycle stores where VMLI stands after that
// cycle's g-access, and all c-accesses can go before the g-accesses of the span. The chip
// has the bus only from the fourth cycle of BA low; before, it reads $FF.
void VicII::cAccesses(int first, int last, int from, int busLowBefore) {
  // Described g-data of this line is stored before the c-data it follows changes; that of
  // a line before is never shown again.
  if (lazyColumns_ != 0 && lazyKind_ == kLazyRomText) {
    if (lazyLine_ == line_) {
      storeLazyColumns();
    } else {
      lazyColumns_ = 0;
    }
  }
  matrixName_ = ++lastMatrixName_;
  // Cycles of BA low up to `cycle`, the span having begun at `from`.
  const auto lowFor = [&](int cycle) {
    return from <= kFirstBadLineBusCycle ? cycle - kFirstBadLineBusCycle + 1
                                         : busLowBefore + (cycle - from + 1);
  };
  int index = first >= kFirstGraphicsCycle ? vmli_ + 1 : vmli_;
  int counter = first >= kFirstGraphicsCycle ? vc_ + 1 : vc_;
  const int count = last - first + 1;
  // The usual case, all fetched with the bus taken from one 1 KB video matrix: copied whole.
  if (lowFor(first) > kBusTakenAfter && index + count <= 40 && counter + count <= 0x400) {
    const auto address = static_cast<uint16_t>(((memoryPointers_ & 0xF0) << 6 | counter) & 0x3FFF);
    const uint8_t* matrix = (bankBase_ & 0x4000) == 0 && (address & 0x3000) == 0x1000
                                ? memory_.characterRom + (address & 0x0FFF)
                                : memory_.ram + (bankBase_ | address);
    std::memcpy(&matrixChar_[index], matrix, static_cast<size_t>(count));
    const uint8_t* colours = memory_.colourRam + counter;
    for (int k = 0; k < count; ++k) matrixColour_[index + k] = colours[k] & 0x0F;
  } else {
    index = vmli_;
    counter = vc_;
    for (int cycle = first; cycle <= last; ++cycle) {
      if (cycle >= kFirstGraphicsCycle) {
        index = (index + 1) & 0x3F;
        counter = (counter + 1) & 0x3FF;
      }
      cAccess(index, counter, lowFor(cycle) > kBusTakenAfter);
    }
  }
  if (last == kLastMatrixCycle) nameMatrixRow();
}

// The row's c-data is whole: named as a frame before if the bytes are the same.
void VicII::nameMatrixRow() {
  MatrixRow& row = matrixRows_[line_];
  if (row.name != 0 && row.chars == matrixChar_ && row.colours == matrixColour_) {
    matrixName_ = row.name;
    return;
  }
  row.chars = matrixChar_;
  row.colours = matrixColour_;
  row.name = matrixName_;
}

void VicII::forgetMatrixRows() {
  for (MatrixRow& row : matrixRows_) row.name = 0;
  matrixName_ = ++lastMatrixName_;
}

// Extends the described columns by `first`-`last` when they go on from them (or start the
// line's) with the same description.
bool VicII::continueLazyColumns(int first, int last, uint8_t kind, uint8_t idleByte,
                                const uint8_t* glyphs, uint8_t codes) {
  if (first == 0) {
    lazyKind_ = kind;
    lazyIdleByte_ = idleByte;
    lazyGlyphs_ = glyphs;
    lazyCodes_ = codes;
    lazyMatrix_ = matrixName_;
    lazyLine_ = line_;
  } else if (lazyColumns_ != first || lazyKind_ != kind || lazyIdleByte_ != idleByte ||
             lazyGlyphs_ != glyphs || lazyCodes_ != codes || lazyMatrix_ != matrixName_ ||
             lazyLine_ != line_) {
    return false;
  }
  lazyColumns_ = last + 1;
  return true;
}

void VicII::storeLazyColumns() {
  const int columns = lazyColumns_;
  if (columns == 0) return;
  lazyColumns_ = 0;
  if (lazyKind_ == kLazyIdle) {
    std::memset(gData_.data(), lazyIdleByte_, static_cast<size_t>(columns));
    std::memset(gChar_.data(), 0, static_cast<size_t>(columns));
    std::memset(gColour_.data(), 0, static_cast<size_t>(columns));
    return;
  }
  for (int column = 0; column < columns; ++column) {
    const uint8_t code = matrixChar_[column];
    gData_[column] = lazyGlyphs_[(code & lazyCodes_) << 3];
    gChar_[column] = code;
    gColour_[column] = matrixColour_[column];
  }
}

// The g-accesses of columns `first`-`last`, in the display or the idle state.
void VicII::gAccesses(int first, int last) {
  const bool extended = (control1_ & kExtendedColour) != 0;
  const int count = last - first + 1;
  if (!displayState_) {
    const uint8_t idle = fetch(extended ? 0x39FF : 0x3FFF);
    if (continueLazyColumns(first, last, kLazyIdle, idle, nullptr, 0)) return;
    storeLazyColumns();
    std::memset(&gData_[first], idle, static_cast<size_t>(count));
    std::memset(&gChar_[first], 0, static_cast<size_t>(count));
    std::memset(&gColour_[first], 0, static_cast<size_t>(count));
    return;
  }
  const uint16_t mask = extended ? 0x39FF : 0x3FFF;
  const bool bitmap = (control1_ & kBitmap) != 0;
  const auto base = static_cast<uint16_t>(bitmap ? (memoryPointers_ & 0x08) << 10 | rc_
                                                 : (memoryPointers_ & 0x0E) << 10 | rc_);
  // The bank's view: the character ROM takes $1000-$1FFF of banks 0 and 2.
  const uint8_t* bank = memory_.ram + bankBase_;
  const bool romInBank = (bankBase_ & 0x4000) == 0;
  int index = vmli_;
  int counter = vc_;
  if (!bitmap) {
    // A character set (2 KB) lies wholly in the ROM or wholly in RAM.
    const uint16_t set = base & 0x3800;
    const bool fromRom = romInBank && (set & 0x3000) == 0x1000;
    const uint8_t* glyphs =
        fromRom ? memory_.characterRom + (set & 0x0FFF) + rc_ : bank + set + rc_;
    const auto codes = static_cast<uint8_t>(extended ? 0x3F : 0xFF);
    // Glyphs of the ROM for the row's c-data are only described: the ROM does not change.
    if (fromRom && index == first && index + count <= 40 &&
        continueLazyColumns(first, last, kLazyRomText, 0, glyphs, codes)) {
      vmli_ = static_cast<uint8_t>((index + count) & 0x3F);
      vc_ = static_cast<uint16_t>((counter + count) & 0x3FF);
      return;
    }
    if (first == 0) {
      lazyColumns_ = 0;  // a line before's
    } else {
      storeLazyColumns();
    }
    for (int column = first; column <= last; ++column) {
      const uint8_t code = matrixChar_[index];
      gData_[column] = glyphs[(code & codes) << 3];
      gChar_[column] = code;
      gColour_[column] = matrixColour_[index];
      index = (index + 1) & 0x3F;
    }
    counter = (counter + last - first + 1) & 0x3FF;
  } else {
    if (first == 0) {
      lazyColumns_ = 0;
    } else {
      storeLazyColumns();
    }
    for (int column = first; column <= last; ++column) {
      const auto address = static_cast<uint16_t>((base | counter << 3) & mask);
      gData_[column] = romInBank && (address & 0x3000) == 0x1000
                           ? memory_.characterRom[address & 0x0FFF]
                           : bank[address];
      gChar_[column] = matrixChar_[index];
      gColour_[column] = matrixColour_[index];
      index = (index + 1) & 0x3F;
      counter = (counter + 1) & 0x3FF;
    }
  }
  vmli_ = static_cast<uint8_t>(index);
  vc_ = static_cast<uint16_t>(counter);
}

// --- what the rest of the machine sees ---

// The cycles of the current line from the next one on in which BA may fall: where a
// sprite's slots begin (its DMA on, or switching on in cycle 55 or 56) and where a bad line
// takes the bus. Some may fall where BA is low already; the machine only looks again.
uint64_t VicII::busFallsThisLine() const {
  uint64_t falls = 0;
  // Sprites switching on in cycle 55 or 56 take the bus from then: sprites 0-4's slots in
  // this line; 5-7's come in the next.
  const uint8_t switching = cycle_ <= 56 ? spritesSwitchingOn() : 0;
  const uint8_t dma = spriteDma_ | (switching & 0x1F);
  for (int n = 0; n < 8; ++n) {
    if ((dma & (1 << n)) != 0) falls |= uint64_t{1} << kSpriteBusStart[n];
  }
  // The chip has to have run cycles 55 and 56 before the next line's slots are known.
  if ((switching & 0xE0) != 0) falls |= uint64_t{1} << 57;
  if (badLineCondition()) {
    if (cycle_ <= kFirstBadLineBusCycle) {
      falls |= uint64_t{1} << kFirstBadLineBusCycle;
    } else if (cycle_ <= kLastMatrixCycle && busLowRun_ == 0) {
      falls |= uint64_t{1} << cycle_;  // a store made the line bad just now
    }
  }
  return falls & ~((uint64_t{1} << cycle_) - 1);
}

// The machine asks after every chip access; the answer stands until the chip runs or a
// register changes.
uint64_t VicII::nextEvent() const {
  if (eventFor_ == now_ && eventVersion_ == version_) return event_;
  event_ = computeNextEvent();
  freeUntil_ = busRequested() ? 0 : event_;
  eventFor_ = now_;
  eventVersion_ = version_;
  return event_;
}

uint64_t VicII::computeNextEvent() const {
  // Run into cycles of BA low by an access (a store may fall there), the processor's next
  // read must wait.
  if (busRequested()) return now_;
  // While a collision may raise the interrupt line, the chip keeps pace with the processor.
  const uint8_t collisionIrqs = kSpriteSpriteInterrupt | kSpriteBackgroundInterrupt;
  if ((interruptEnable_ & collisionIrqs & ~interruptFlags_) != 0 &&
      (spriteDma_ != 0 || spriteEnable_ != 0)) {
    return now_ + 1;
  }
  const bool rasterIrq = (interruptEnable_ & ~interruptFlags_ & kRasterInterrupt) != 0;
  uint64_t lineStart = now_ - static_cast<uint64_t>(cycle_ - 1);  // cycle 1's
  int line = line_;
  if (cycle_ != 1) {
    if (const uint64_t falls = busFallsThisLine()) {
      return lineStart + static_cast<uint64_t>(__builtin_ctzll(falls) - 1);
    }
    if (line_ == 0 && cycle_ == 2 && rasterIrq && compare_ == 0) return now_ + 1;
    lineStart += kCyclesPerLine;
  }
  // The lines ahead, to the next frame's first: a raster compare (seen once its cycle has
  // run), a bad line's BA in cycle 12, sprite DMA, a sprite switching on in cycle 55. Each
  // kind's first line is worked out, not looked for line by line.
  const int first = line == kLinesPerFrame - 1 ? 0 : line + 1;
  const uint64_t frameEnd = rasterIrq && compare_ == 0 ? 2 : 1;
  if (first == 0) return lineStart + frameEnd;
  if (spriteDma_ != 0) return lineStart + 1;
  // The earliest as line * 63 + the cycle's offset in it; the frame's end if none.
  int earliest = kLinesPerFrame * kCyclesPerLine + static_cast<int>(frameEnd);
  const auto consider = [&](int at, int offset) {
    if (at >= first && at < kLinesPerFrame)
      earliest = std::min(earliest, at * kCyclesPerLine + offset);
  };
  if (rasterIrq) consider(compare_, 1);
  const bool enabled = line_ < kFirstBadLine ? (control1_ & kDisplayEnable) != 0 : denInLine30_;
  if (enabled) {
    const int from = std::max(first, kFirstBadLine);
    const int bad = from + (((control1_ & 7) - from) & 7);
    if (bad <= kLastBadLine) consider(bad, kFirstBadLineBusCycle - 1);
  }
  for (uint8_t on = spriteEnable_; on != 0; on &= static_cast<uint8_t>(on - 1)) {
    const int y = spriteY_[__builtin_ctz(on)];
    consider(y, 54);
    consider(y + 256, 54);
  }
  return lineStart + static_cast<uint64_t>(earliest - first * kCyclesPerLine);
}

// The cycles of the current line, as bits 1-63, in which BA is low with the chip's state as
// it stands: right up to cycle 15 and from cycle 16 to 54 (sprite DMA ends in 16 and
// sprites switch on in 55 and 56).
uint64_t VicII::busLowCycles() const {
  uint64_t low = badLineCondition() ? kBadLineBusCycles : 0;
  for (uint8_t dma = spriteDma_; dma != 0; dma &= static_cast<uint8_t>(dma - 1)) {
    low |= kSpriteBusCycles[__builtin_ctz(dma)];
  }
  if (const uint8_t switching = spritesSwitchingOn()) {
    for (const int cycle : {55, 56}) {
      if ((switching & kSpritesHoldingBus[cycle]) != 0) low |= uint64_t{1} << cycle;
    }
  }
  return low;
}

uint64_t VicII::busAvailableAfterRun(uint64_t cycle) {
  if (cycle < now_) {
    // The chip has run past it already (by a cycle at most): judge by the last cycle run.
    if (busLowRun_ == 0) return cycle;
    cycle = now_;
  }
  for (;;) {
    catchUp(cycle);
    // BA changes where the chip's own state does: at cycle 16 (sprite DMA ends), at 55
    // (sprites switch on) and at the line's end; the chip runs to there at most.
    const uint64_t low = busLowCycles() >> cycle_;
    if ((low & 1) == 0) return now_;
    int end = cycle_ + __builtin_ctzll(~low);
    if (cycle_ < 16 && end > 16 && spriteDma_ != 0) end = 16;
    if (cycle_ < 55 && end > 55) end = 55;
    cycle = now_ + static_cast<uint64_t>(end - cycle_);
  }
}

void VicII::selectBank(uint8_t ciaPortA, uint64_t cycle) {
  catchUp(cycle + 1);
  bankBase_ = static_cast<uint16_t>((3 - (ciaPortA & 3)) << 14);
  ++version_;
}

void VicII::triggerLightPen(uint64_t cycle) {
  catchUp(cycle + 1);
  if (lightPenLatched_) return;
  lightPenLatched_ = true;
  const int lastCycle = cycle_ == 1 ? kCyclesPerLine : cycle_ - 1;
  const int x = (404 + pixelOfCycle(lastCycle)) % kPixelsPerLine;
  lightPenX_ = static_cast<uint8_t>(x >> 1);
  lightPenY_ = static_cast<uint8_t>(raster_);
  raiseInterrupt(kLightPenInterrupt);
}

std::array<uint64_t, 4> VicII::videoPages() const {
  std::array<uint64_t, 4> pages{};
  const auto mark = [&](int address, int count) {
    for (int k = 0; k < count; ++k) {
      const int at = (address + k * 256) & 0x3FFF;
      if ((bankBase_ & 0x4000) == 0 && (at & 0x3000) == 0x1000) continue;  // the ROM there
      const int page = (bankBase_ | at) >> 8;
      pages[page >> 6] |= uint64_t{1} << (page & 63);
    }
  };
  const int matrix = (memoryPointers_ & 0xF0) << 6;
  mark(matrix, 4);
  if ((control1_ & kBitmap) != 0) {
    mark((memoryPointers_ & 0x08) << 10, 32);
  } else {
    mark((memoryPointers_ & 0x0E) << 10, 8);
  }
  mark(0x3900, 1);
  mark(0x3F00, 1);
  const uint8_t sprites = spriteEnable_ | spriteDma_;
  for (int n = 0; n < 8; ++n) {
    if ((sprites & (1 << n)) != 0) mark(fetch(static_cast<uint16_t>(matrix | 0x3F8 | n)) << 6, 1);
  }
  return pages;
}

// The phi1 access of `cycle` with the chip standing before it.
uint16_t VicII::phi1Address(int cycle) const {
  for (int n = 0; n < 8; ++n) {
    const int first = firstSpriteCycle(n);
    if (cycle == first) return static_cast<uint16_t>((memoryPointers_ & 0xF0) << 6 | 0x3F8 | n);
    if (cycle == first + 1 && (spriteDma_ & (1 << n)) != 0) {
      return static_cast<uint16_t>(spritePointer_[n] << 6 | mc_[n]);
    }
  }
  if (cycle >= 11 && cycle <= 15) return static_cast<uint16_t>(0x3F00 | refresh_);
  const bool extended = (control1_ & kExtendedColour) != 0;
  if (cycle >= kFirstGraphicsCycle && cycle <= kLastGraphicsCycle &&
      (displayState_ || badLineCondition())) {
    uint16_t address =
        (control1_ & kBitmap) != 0
            ? static_cast<uint16_t>((memoryPointers_ & 0x08) << 10 | vc_ << 3 | rc_)
            : static_cast<uint16_t>((memoryPointers_ & 0x0E) << 10 | matrixChar_[vmli_] << 3 | rc_);
    return extended ? address & 0x39FF : address;
  }
  return extended ? 0x39FF : 0x3FFF;
}

uint8_t VicII::lastPhi1Byte(uint64_t cycle) {
  catchUp(cycle);
  return fetch(phi1Address(cycle_));
}

void VicII::raiseInterrupt(uint8_t source) {
  ++version_;
  interruptFlags_ |= source;
  updateIrq();
}

void VicII::updateIrq() {
  lines_.setIrq(InterruptLines::kVic, (interruptFlags_ & interruptEnable_ & 0x0F) != 0);
}

// --- registers ---

namespace {
// The registers whose writes change pixels the chip puts out.
constexpr bool changesPixels(uint8_t reg) {
  return reg <= VicII::kControl1 || reg == VicII::kControl2 ||
         (reg >= VicII::kSpritePriority && reg <= VicII::kSpriteXExpand) ||
         (reg >= VicII::kBorderColour && reg <= VicII::kLastColour);
}
}  // namespace

// RASTER at `cycle`, worked out from where the chip stands: reading it changes nothing, so
// a program polling it does not make the chip run in small steps.
uint16_t VicII::rasterAt(uint64_t cycle) const {
  if (cycle < now_) return raster_;
  // From cycle 1 of the line the chip is in (or starts next).
  uint64_t offset = cycle - now_;
  int line = line_;
  if (cycle_ == 1) {
    line = line_ + 1 == kLinesPerFrame ? 0 : line_ + 1;
  } else {
    offset += static_cast<uint64_t>(cycle_ - 1);
  }
  line = static_cast<int>((line + offset / kCyclesPerLine) % kLinesPerFrame);
  const bool firstCycle = offset % kCyclesPerLine == 0;
  return static_cast<uint16_t>(line == 0 && firstCycle ? kLinesPerFrame - 1 : line);
}

uint8_t VicII::read(uint16_t reg, uint64_t cycle) {
  const auto r = static_cast<uint8_t>(reg & 0x3F);
  if (r == kRaster) return static_cast<uint8_t>(rasterAt(cycle));
  if (r == kControl1) {
    return static_cast<uint8_t>((control1_ & 0x7F) | (rasterAt(cycle) & 0x100) >> 1);
  }
  catchUp(cycle + 1);
  if (r == kSpriteSpriteCollision || r == kSpriteBackgroundCollision) {
    flushPixels(pixelOfCycle(cycle_ == 1 ? kCyclesPerLine : cycle_ - 1));
    uint8_t& latch =
        r == kSpriteSpriteCollision ? spriteSpriteCollision_ : spriteBackgroundCollision_;
    const uint8_t value = latch;
    latch = 0;  // cleared on read
    return value;
  }
  return registerValue(r);
}

uint8_t VicII::registerValue(uint8_t reg) const {
  if (reg < kSpriteXMsb) {
    return (reg & 1) != 0 ? spriteY_[reg >> 1] : static_cast<uint8_t>(spriteX_[reg >> 1]);
  }
  switch (reg) {
    case kSpriteXMsb: {
      uint8_t msb = 0;
      for (int n = 0; n < 8; ++n) msb |= static_cast<uint8_t>((spriteX_[n] >> 8) << n);
      return msb;
    }
    case kControl1:
      return static_cast<uint8_t>((control1_ & 0x7F) | (raster_ & 0x100) >> 1);
    case kRaster:
      return static_cast<uint8_t>(raster_);
    case kLightPenX:
      return lightPenX_;
    case kLightPenY:
      return lightPenY_;
    case kSpriteEnable:
      return spriteEnable_;
    case kControl2:
      return control2_ | 0xC0;
    case kSpriteYExpand:
      return yExpand_;
    case kMemoryPointers:
      return memoryPointers_ | 0x01;
    case kInterruptFlags:
      return static_cast<uint8_t>(interruptFlags_ | 0x70 |
                                  ((interruptFlags_ & interruptEnable_) != 0 ? 0x80 : 0));
    case kInterruptEnable:
      return interruptEnable_ | 0xF0;
    case kSpritePriority:
      return priority_;
    case kSpriteMulticolour:
      return spriteMulticolour_;
    case kSpriteXExpand:
      return xExpand_;
    case kSpriteSpriteCollision:
      return spriteSpriteCollision_;
    case kSpriteBackgroundCollision:
      return spriteBackgroundCollision_;
    default:
      if (reg <= kLastColour) return colours_[reg - kBorderColour] | 0xF0;
      return 0xFF;  // $D02F-$D03F
  }
}

void VicII::write(uint16_t reg, uint8_t value, uint64_t cycle) {
  catchUp(cycle + 1);
  const auto r = static_cast<uint8_t>(reg & 0x3F);
  if (changesPixels(r)) flushPixels(pixelOfCycle(cycle_ == 1 ? kCyclesPerLine : cycle_ - 1));
  storeRegister(r, value);
}

void VicII::storeRegister(uint8_t reg, uint8_t value) {
  ++version_;
  if (reg < kSpriteXMsb) {
    const int n = reg >> 1;
    if ((reg & 1) != 0) {
      spriteY_[n] = value;
    } else {
      spriteX_[n] = static_cast<uint16_t>((spriteX_[n] & 0x100) | value);
    }
    return;
  }
  const uint16_t oldCompare = compare_;
  switch (reg) {
    case kSpriteXMsb:
      for (int n = 0; n < 8; ++n) {
        spriteX_[n] = static_cast<uint16_t>((spriteX_[n] & 0xFF) | ((value >> n) & 1) << 8);
      }
      return;
    case kControl1:
      control1_ = value & 0x7F;
      compare_ = static_cast<uint16_t>((compare_ & 0xFF) | (value & 0x80) << 1);
      if (raster_ == kFirstBadLine && (value & kDisplayEnable) != 0) denInLine30_ = true;
      break;
    case kRaster:
      compare_ = static_cast<uint16_t>((compare_ & 0x100) | value);
      break;
    case kSpriteEnable:
      spriteEnable_ = value;
      return;
    case kControl2:
      control2_ = value & 0x3F;
      return;
    case kSpriteYExpand:
      writeYExpand(value);
      return;
    case kMemoryPointers:
      memoryPointers_ = value & 0xFE;
      return;
    case kInterruptFlags:
      interruptFlags_ &= static_cast<uint8_t>(~value & 0x0F);  // a 1 acknowledges
      updateIrq();
      return;
    case kInterruptEnable:
      interruptEnable_ = value & 0x0F;
      updateIrq();
      return;
    case kSpritePriority:
      priority_ = value;
      return;
    case kSpriteMulticolour:
      spriteMulticolour_ = value;
      return;
    case kSpriteXExpand:
      xExpand_ = value;
      return;
    default:
      if (reg >= kBorderColour && reg <= kLastColour) colours_[reg - kBorderColour] = value & 0x0F;
      return;
  }
  // Setting the compare to the current line raises the interrupt at once.
  if (oldCompare != compare_ && raster_ != oldCompare) compareRaster();
}

}  // namespace tamo::c64
