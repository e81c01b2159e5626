#pragma once

// The 6569 video chip (PAL VIC-II), cycle by cycle. Each raster line has 63 cycles, numbered
// 1-63 as in the chip's public timing diagrams; in each the chip makes its phi1 access (a
// sprite pointer or data byte, a DRAM refresh, a graphics byte or an idle read) and, while
// it holds BA low, a phi2 access (video matrix or sprite data). The counters VC, VCBASE,
// RC and VMLI, the display and idle states, the bad-line condition (tested in every cycle),
// the sprite DMA with its MC/MCBASE counters and Y-expansion flip-flops, the border
// flip-flops and the interrupt sources are kept as the chip keeps them.
//
// The chip runs lazily: catchUp() runs the cycles that are due. Pixels are drawn lazily too:
// the fetched bytes of a line are kept, and the pixels up to a point are put out when a
// register that changes them is written (from the pixel where the write takes effect) or the
// line ends. A line caught up whole with no access inside takes a bulk path giving the same
// result, and a line whose inputs equal those of the same line in the frame before is not
// drawn again.
//
// Pixel positions: pixel p of a line (0-503) is the (p % 8)-th pixel of cycle p / 8 + 1; its
// X coordinate (the sprites' and the border comparators' X) is (404 + p) mod 504. The frame
// shows X 496-503 and 0-375 of raster lines 16-287 (384 x 272), the display window at
// (32, 35).

#include <array>
#include <cstdint>

#include "c64/frame.h"
#include "c64/interrupt_lines.h"

namespace tamo::c64 {

// What the chip reads: the 64 KB of RAM, the character ROM (seen at $1000-$1FFF of banks 0
// and 2) and colour RAM on its own 4-bit bus.
struct VideoMemory {
  const uint8_t* ram = nullptr;           // 64 KB
  const uint8_t* characterRom = nullptr;  // 4 KB
  const uint8_t* colourRam = nullptr;     // 1 K cells, low nibble used
};

// The picture the chip draws into: colour indices 0-15, and a mark per row drawn anew.
struct VicFrame {
  static constexpr int kWidth = 384;
  static constexpr int kHeight = 272;
  static constexpr int kFirstLine = 16;  // raster line of row 0
  uint8_t* pixels = nullptr;             // kWidth * kHeight
  uint8_t* rowChanged = nullptr;         // kHeight; set to 1 when a row is drawn
};

class VicII {
 public:
  static constexpr int kCyclesPerLine = 63;
  static constexpr int kLinesPerFrame = 312;
  static constexpr int kCyclesPerFrame = kCyclesPerLine * kLinesPerFrame;
  static constexpr int kPixelsPerLine = kCyclesPerLine * 8;
  static constexpr int kFirstFramePixel = 92;  // pixel of frame column 0 (X 496)
  static constexpr uint64_t kNever = ~uint64_t{0};

  enum Register : uint8_t {
    kSpriteXMsb = 0x10,
    kControl1 = 0x11,
    kRaster = 0x12,
    kLightPenX = 0x13,
    kLightPenY = 0x14,
    kSpriteEnable = 0x15,
    kControl2 = 0x16,
    kSpriteYExpand = 0x17,
    kMemoryPointers = 0x18,
    kInterruptFlags = 0x19,
    kInterruptEnable = 0x1A,
    kSpritePriority = 0x1B,
    kSpriteMulticolour = 0x1C,
    kSpriteXExpand = 0x1D,
    kSpriteSpriteCollision = 0x1E,
    kSpriteBackgroundCollision = 0x1F,
    kBorderColour = 0x20,
    kBackgroundColour0 = 0x21,
    kSpriteMulticolour0 = 0x25,
    kSpriteMulticolour1 = 0x26,
    kSpriteColour0 = 0x27,
    kLastColour = 0x2E,
  };
  enum Interrupt : uint8_t {
    kRasterInterrupt = 0x01,
    kSpriteBackgroundInterrupt = 0x02,
    kSpriteSpriteInterrupt = 0x04,
    kLightPenInterrupt = 0x08,
  };

  // The chip draws into its own Frame unless given other memory (setFrame).
  VicII(InterruptLines& lines, const VideoMemory& memory) : lines_(lines), memory_(memory) {
    frame_ = VicFrame{ownFrame_.row(0), ownFrame_.changedMarks()};
  }
  const Frame& frame() const { return ownFrame_; }
  Frame& frame() { return ownFrame_; }
  // The frame was replaced (a snapshot): every line is drawn afresh.
  void forgetDrawnLines() {
    ++version_;  // a snapshot was loaded: the next event is worked out afresh too
    for (int row = 0; row < VicFrame::kHeight; ++row) forgetLine(row);
    forgetMatrixRows();
  }
  // For the machine's events: catches up to `now`; while BA is low there, the processor's
  // next read (an opcode fetch) waits: the cycle it goes on at.
  uint64_t takeBusRequest(uint64_t now) {
    catchUp(now);
    return busRequested() ? busAvailableFrom(now) : now;
  }
  uint64_t frames() const { return framesEnded_; }
  // The cycle after which frames() has counted the frame under way.
  uint64_t frameEndCycle() const {
    const uint64_t nextLineStart = cycle_ == 1 ? now_ : now_ + static_cast<uint64_t>(64 - cycle_);
    const int nextLine = line_ + 1;
    return nextLineStart +
           static_cast<uint64_t>((kLinesPerFrame - nextLine) % kLinesPerFrame) * kCyclesPerLine + 1;
  }
  // The bank from CIA 2's port A, the chip already caught up to the store.
  void selectBank(uint8_t ciaPortA) {
    bankBase_ = static_cast<uint16_t>((3 - (ciaPortA & 3)) << 14);
    ++version_;
  }
  // The snapshot's fields (c64/snapshot.h): the chip's state; the drawn lines are not kept.
  template <typename Archive>
  void serialize(Archive& a) {
    if constexpr (requires { a.fail(); }) {
      lazyColumns_ = 0;  // the arrays come whole from the snapshot
      matrixName_ = ++lastMatrixName_;
    } else {
      storeLazyColumns();
    }
    a(now_, cycle_, line_, raster_, framesEnded_, justReset_, vc_, vcBase_, rc_, vmli_, refresh_,
      displayState_, denInLine30_, busLowRun_, lineSpriteSprite_, lineSpriteBackground_, bankBase_,
      spriteX_, spriteY_, control1_, compare_, spriteEnable_, control2_, yExpand_, memoryPointers_,
      interruptFlags_, interruptEnable_, priority_, spriteMulticolour_, xExpand_,
      spriteSpriteCollision_, spriteBackgroundCollision_, colours_, lightPenX_, lightPenY_,
      lightPenLatched_, matrixChar_, matrixColour_, gData_, gChar_, gColour_, spriteDma_,
      spriteDisplay_, expansionFlipFlop_, mc_, mcBase_, spritePointer_, fetchedSprite_, shift_,
      drawnTo_, flushes_, mainBorder_, verticalBorder_, drawing_, ownFrame_);
    if constexpr (requires { a.fail(); }) {
      if (cycle_ < 1 || cycle_ > kCyclesPerLine || line_ < 0 || line_ >= kLinesPerFrame ||
          raster_ >= kLinesPerFrame || drawnTo_ < 0 || drawnTo_ > kPixelsPerLine ||
          (bankBase_ & 0x3FFF) != 0 || compare_ > 0x1FF) {
        a.fail();
      }
      for (const SpriteShift& shift : shift_) {
        if (shift.loadAt >= kPixelsPerLine || shift.shifted >= 48) a.fail();
      }
    }
  }

  // The reset line: registers cleared, the raster at line 0 cycle 1 from the chip's clock on.
  void reset();
  // The next cycle the chip runs is `cycle` (power-on: the machine's clock starts there).
  void setClock(uint64_t cycle) { now_ = cycle; }
  void setFrame(const VicFrame& frame);
  // Whether the lines go into the frame: a frame that is not presented need not be drawn
  // (collisions and the border flip-flops still run). The rows keep what they showed.
  void setDrawing(bool drawing) { drawing_ = drawing; }

  // `reg` is the offset in $D000-$D3FF; the 64 registers repeat. An access at `cycle`
  // happens in that cycle's phi2 half, after the chip's own phi1 work of the cycle.
  uint8_t read(uint16_t reg, uint64_t cycle);
  // Whether reading `reg` may change what the chip does next (the collision latches).
  static bool readChangesState(uint16_t reg) {
    return (reg & 0x3F) == kSpriteSpriteCollision || (reg & 0x3F) == kSpriteBackgroundCollision;
  }
  void write(uint16_t reg, uint8_t value, uint64_t cycle);
  // Runs every cycle before `cycle`.
  void catchUp(uint64_t cycle);
  // The first cycle at which the IRQ line or BA may change, or a line ends.
  uint64_t nextEvent() const;
  // The first cycle >= `cycle` in which BA is high; the chip runs through the cycles it
  // holds the bus in. BA high where the chip stands stays high up to its next event: asked
  // for a cycle before that, the chip need not run (the processor asks at every read while
  // an interrupt line is held).
  uint64_t busAvailableFrom(uint64_t cycle) {
    if (cycle >= now_ && cycle < busFreeUntil()) [[likely]]
      return cycle;
    return busAvailableAfterRun(cycle);
  }
  // CIA 2's port A bits 0-1 select the bank, inverted: %11 is bank 0 at $0000.
  void selectBank(uint8_t ciaPortA, uint64_t cycle);
  // The processor's pages of RAM the chip may read as it stands (bit p % 64 of [p / 64]):
  // the video matrix, the character set or bitmap, the idle fetch's page and the data of
  // the sprites on. Stores there must let the chip catch up first.
  std::array<uint64_t, 4> videoPages() const;
  // Whether a store to `address` may move a sprite's data to other pages.
  bool isSpritePointer(uint16_t address) const {
    const auto pointers = static_cast<uint16_t>(bankBase_ | (memoryPointers_ & 0xF0) << 6 | 0x3F8);
    return static_cast<uint16_t>(address - pointers) < 8;
  }
  // The light pen input fell at `cycle`: the position is latched once a frame.
  void triggerLightPen(uint64_t cycle);
  // The byte the chip read in phi1 of `cycle`: what the processor sees on open I/O.
  uint8_t lastPhi1Byte(uint64_t cycle);

  // --- state, for the machine and tests ---
  uint64_t clock() const { return now_; }  // the next cycle the chip runs
  int rasterLine() const { return line_; }
  int cycleInLine() const { return cycle_; }  // of the next cycle to run, 1-63
  uint64_t framesEnded() const { return framesEnded_; }
  uint16_t videoCounter() const { return vc_; }
  uint16_t videoCounterBase() const { return vcBase_; }
  uint8_t rowCounter() const { return rc_; }
  uint8_t videoMatrixIndex() const { return vmli_; }
  bool displayState() const { return displayState_; }
  uint8_t spriteDma() const { return spriteDma_; }
  uint8_t spriteMcBase(int n) const { return mcBase_[n]; }
  bool badLine() const { return badLineCondition(); }
  uint16_t bankBase() const { return bankBase_; }
  uint8_t peekRegister(uint16_t reg) const { return registerValue(reg & 0x3F); }
  // Whether BA is low in the cycle the chip runs next (without running it).
  bool busRequested() const { return busLowInCycle(cycle_); }
  // Lines taken by the bulk path, for tests of the two paths.
  uint64_t bulkLines() const { return bulkLines_; }
  void setBulkPath(bool allowed) { bulkAllowed_ = allowed; }

 private:
  // --- line sequencing (vic_ii_line.cpp) ---
  // Runs cycles `from`-`to` of the current line, in which no access from outside falls: one
  // cycle for the cycle path, the rest of the line for the bulk path.
  void runSpan(int from, int to);
  void startLine();
  void compareRaster();
  bool badLineCondition() const;
  bool busLowInCycle(int cycle) const;
  uint8_t spritesSwitchingOn() const;
  uint64_t busFallsThisLine() const;
  uint64_t busLowCycles() const;
  uint64_t busAvailableAfterRun(uint64_t cycle);
  // The cycle before which BA is high from the chip's clock on (none if it is low there).
  uint64_t busFreeUntil() const {
    if (eventFor_ != now_ || eventVersion_ != version_) nextEvent();
    return freeUntil_;
  }
  uint64_t computeNextEvent() const;
  void checkSpriteDma();
  void cAccess(int index, int counter, bool busTaken);
  void cAccesses(int first, int last, int from, int busLowBefore);
  void nameMatrixRow();
  void forgetMatrixRows();
  void gAccesses(int first, int last);
  bool continueLazyColumns(int first, int last, uint8_t kind, uint8_t idleByte,
                           const uint8_t* glyphs, uint8_t codes);
  void storeLazyColumns();
  void updateIrq();
  void raiseInterrupt(uint8_t source);
  uint8_t registerValue(uint8_t reg) const;
  uint16_t rasterAt(uint64_t cycle) const;
  void storeRegister(uint8_t reg, uint8_t value);
  uint16_t phi1Address(int cycle) const;
  uint8_t fetch(uint16_t address) const;

  // --- sprites (vic_ii_sprites.cpp) ---
  void runSpriteSlots(int first, int end, int from, int to);
  void spritePointerAccess(int n);
  void spriteDataAccess(int n, int byte);
  void spriteCounterStep15();
  void spriteCounterStep16();
  void spriteExpansionStep55();
  void loadSpriteCounters58();
  void writeYExpand(uint8_t value);
  void drawSprites(int from, int to);

  // --- pixels and border (vic_ii_pixels.cpp) ---
  void flushPixels(int to);
  void finishLine();
  void drawGraphics(int from, int to);
  void runBorder(int from, int to, bool draw);
  void putOut(int from, int to);
  bool lineFromCache();
  void storeLineInCache();
  static int pixelOfCycle(int cycle) { return (cycle - 1) * 8 + 4; }

 public:
  // Sprite n's two fetch cycles: the p-access and first s-access, then the other two.
  static constexpr int firstSpriteCycle(int n) { return n < 3 ? 58 + 2 * n : 2 * n - 5; }

 private:
  InterruptLines& lines_;
  VideoMemory memory_;
  Frame ownFrame_;
  VicFrame frame_;

  // --- clock and counters ---
  uint64_t now_ = 0;     // the next cycle to run
  int cycle_ = 1;        // its number in the line, 1-63
  int line_ = 0;         // the line it belongs to, 0-311
  uint16_t raster_ = 0;  // RASTER as read and compared (line 0 shows 311 in its cycle 1)
  uint64_t framesEnded_ = 0;
  bool justReset_ = false;
  uint16_t vc_ = 0;
  uint16_t vcBase_ = 0;
  uint8_t rc_ = 0;
  uint8_t vmli_ = 0;
  uint8_t refresh_ = 0xFF;
  bool displayState_ = false;
  bool denInLine30_ = false;      // DEN was set in some cycle of line $30 this frame
  int busLowRun_ = 0;             // cycles BA has been low up to the last cycle run
  uint8_t lineSpriteSprite_ = 0;  // collisions this line drew
  uint8_t lineSpriteBackground_ = 0;
  uint16_t bankBase_ = 0xC000;

  // --- registers ---
  std::array<uint16_t, 8> spriteX_{};  // 9 bits
  std::array<uint8_t, 8> spriteY_{};
  uint8_t control1_ = 0;  // $D011 without the raster bit 8
  uint16_t compare_ = 0;
  uint8_t spriteEnable_ = 0;
  uint8_t control2_ = 0;
  uint8_t yExpand_ = 0;
  uint8_t memoryPointers_ = 0;
  uint8_t interruptFlags_ = 0;
  uint8_t interruptEnable_ = 0;
  uint8_t priority_ = 0;
  uint8_t spriteMulticolour_ = 0;
  uint8_t xExpand_ = 0;
  uint8_t spriteSpriteCollision_ = 0;
  uint8_t spriteBackgroundCollision_ = 0;
  std::array<uint8_t, 15> colours_{};  // $D020-$D02E, low nibbles
  uint8_t lightPenX_ = 0;
  uint8_t lightPenY_ = 0;
  bool lightPenLatched_ = false;  // this frame

  // --- the line's fetched data ---
  std::array<uint8_t, 40> matrixChar_{};    // video matrix line, screen codes
  std::array<uint8_t, 40> matrixColour_{};  // and colour nibbles
  std::array<uint8_t, 40> gData_{};         // graphics bytes per column this line
  std::array<uint8_t, 40> gChar_{};         // the c-data shown with them (0 when idle)
  std::array<uint8_t, 40> gColour_{};
  // The g-data of columns 0 to lazyColumns_ - 1 is not in the arrays but described: the
  // idle byte in all, or glyphs from the character ROM for the c-data of the row named
  // matrixName_ (the arrays hold it once something needs it: drawing, a snapshot). Only the
  // line's own columns are ever drawn; those of a line before are never shown again.
  enum LazyKind : uint8_t { kLazyNone, kLazyIdle, kLazyRomText };
  int lazyColumns_ = 0;
  uint8_t lazyKind_ = kLazyNone;
  uint8_t lazyIdleByte_ = 0;
  uint8_t lazyCodes_ = 0;
  const uint8_t* lazyGlyphs_ = nullptr;
  uint64_t lazyMatrix_ = 0;
  int lazyLine_ = -1;
  // The c-data's name: equal names, equal bytes. A bad line's 40 c-accesses that fetch what
  // the same line fetched a frame before keep that line's name; anything else gets a new one.
  struct MatrixRow {
    uint64_t name = 0;  // 0: none yet
    std::array<uint8_t, 40> chars{};
    std::array<uint8_t, 40> colours{};
  };
  std::array<MatrixRow, kLinesPerFrame> matrixRows_{};
  uint64_t matrixName_ = 1;
  uint64_t lastMatrixName_ = 1;

  // --- sprites ---
  uint8_t spriteDma_ = 0;
  uint8_t spriteDisplay_ = 0;
  uint8_t expansionFlipFlop_ = 0xFF;
  std::array<uint8_t, 8> mc_{};
  std::array<uint8_t, 8> mcBase_{};
  std::array<uint8_t, 8> spritePointer_{};
  std::array<uint32_t, 8> fetchedSprite_{};  // bytes gathered by this line's s-accesses

  // --- the pixel pipeline's state within the line ---
  struct SpriteShift {
    template <typename Archive>
    void serialize(Archive& a) {
      a(data, loadAt, loadData, loadArms, armed, shifted);
    }
    uint32_t data = 0;
    int16_t loadAt = -1;  // pixel of this line where fresh data arrives, -1 none
    uint32_t loadData = 0;
    bool loadArms = false;
    bool armed = false;    // waits for its X to start shifting
    int16_t shifted = -1;  // pixels shifted out so far, -1 not shifting
  };
  std::array<SpriteShift, 8> shift_{};
  int drawnTo_ = 0;  // pixels of this line put out
  int flushes_ = 0;  // mid-line flushes this line
  bool mainBorder_ = true;
  bool verticalBorder_ = true;
  std::array<uint8_t, kPixelsPerLine + 64> pixelColour_{};
  std::array<uint8_t, kPixelsPerLine + 64> foreground_{};
  std::array<uint8_t, kPixelsPerLine + 64> spriteMask_{};
  std::array<uint8_t, kPixelsPerLine + 64> spriteColour_{};

  // --- lines not drawn again ---
  // Laid out without padding, so that two compare byte for byte.
  struct LineInputs {
    uint32_t data[8], loadData[8];
    uint16_t raster, spriteX[8];
    int16_t loadAt[8];
    uint8_t g[40], ch[40], col[40];
    uint8_t colours[15];
    uint8_t mode, xscroll, csel, rsel, den, mainBorder, verticalBorder, armed;
    uint8_t xExpand, multicolour, priority, loadArms, pad[3];
  };
  static_assert(sizeof(LineInputs) == 64 + 34 + 120 + 15 + 8 + 7);
  struct LineOutcome {
    uint8_t spriteSprite, spriteBackground, mainBorder, verticalBorder, armed;
    std::array<uint32_t, 8> data;
  };
  // A line without sprites whose g-data is described (lazyColumns_ == 40) is known by less.
  struct QuietInputs {
    uint64_t matrix;        // the c-data's name, 0 in the idle state
    const uint8_t* glyphs;  // the glyph row, nullptr in the idle state
    uint16_t raster;
    uint8_t kind, idleByte, codes, mode, xscroll, csel, rsel, den, mainBorder, verticalBorder;
    uint8_t colours[15];
    uint8_t pad[5];
  };
  static_assert(sizeof(QuietInputs) == 8 + 8 + 2 + 10 + 15 + 5);
  struct CachedLine {
    bool valid = false;
    uint8_t border = 0xFF;  // the colour of a line drawn all border, 0xFF for another
    LineInputs inputs;      // unless known by its QuietLine
    LineOutcome outcome;
  };
  // The rows known by their QuietInputs, apart so that the test of an unchanged row stays
  // in one cache line.
  struct alignas(64) QuietLine {
    QuietInputs inputs;
    bool valid = false;
    uint8_t mainBorder = 0, verticalBorder = 0;  // the flip-flops at the line's end
  };
  void forgetLine(int row) {
    cache_[row].valid = false;
    quietCache_[row].valid = false;
  }
  std::array<QuietLine, VicFrame::kHeight> quietCache_{};
  void gatherInputs(LineInputs& inputs) const;
  void gatherQuietInputs(QuietInputs& inputs) const;
  template <typename Inputs>
  void gatherLineRegisters(Inputs& inputs) const;
  std::array<CachedLine, VicFrame::kHeight> cache_{};
  LineInputs currentInputs_{};

  bool drawing_ = true;
  bool bulkAllowed_ = true;
  // nextEvent's last answer, for the clock and the register state it was given at.
  uint64_t version_ = 0;
  mutable uint64_t event_ = 0;
  mutable uint64_t freeUntil_ = 0;  // busFreeUntil's, worked out with event_
  mutable uint64_t eventFor_ = kNever;
  mutable uint64_t eventVersion_ = 0;
  uint64_t bulkLines_ = 0;
};

}  // namespace tamo::c64
