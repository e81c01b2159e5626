// The hardware model end to end on tiny KERNAL images: the processor, the bus, the chips
// and the scheduler together.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "c64/c64.h"
#include "tests/support/recording_toolkit.h"
#include "tests/support/sid_reference.h"

namespace tamo::c64 {
namespace {

constexpr uint16_t kResetCode = 0xE000;
constexpr uint16_t kIrqCode = 0xE100;
constexpr uint16_t kNmiCode = 0xE200;
constexpr uint8_t kRti = 0x40;

// A KERNAL image holding the given pieces of code, with the reset, IRQ and NMI vectors
// pointing at kResetCode, kIrqCode and kNmiCode. Everything else is RTI.
RomImages romsWith(const std::vector<uint8_t>& reset, const std::vector<uint8_t>& irq = {kRti},
                   const std::vector<uint8_t>& nmi = {kRti}) {
  RomImages roms{std::vector<uint8_t>(kKernalSize, kRti), std::vector<uint8_t>(kBasicSize, 0xBA),
                 std::vector<uint8_t>(kChargenSize, 0)};
  auto place = [&](uint16_t at, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), roms.kernal.begin() + (at - 0xE000));
  };
  place(kResetCode, reset);
  place(kIrqCode, irq);
  place(kNmiCode, nmi);
  place(0xFFFA, {kNmiCode & 0xFF, kNmiCode >> 8, kResetCode & 0xFF, kResetCode >> 8,
                 kIrqCode & 0xFF, kIrqCode >> 8});
  return roms;
}

class HardwareModelTest : public ::testing::Test {
 protected:
  HardwareModelTest() : model(std::make_unique<C64>(toolkit)) {}

  void boot(const RomImages& roms) {
    model->load(roms);
    model->setSkipLevel(0);
  }

  test::RecordingToolkit toolkit;
  std::unique_ptr<C64> model;
};

// RAM comes up in 64-byte blocks of $00 and $FF by turns; the test ROMs leave it alone.
TEST_F(HardwareModelTest, RamComesUpInBlocksOfZeroesAndOnes) {
  boot(romsWith({0x4C, 0x00, 0xE0}));  // JMP *
  for (const uint32_t address : {0x0800u, 0x083Fu, 0xC000u, 0xFFBFu}) {
    EXPECT_EQ(model->ram()[address], 0x00) << std::hex << address;
  }
  for (const uint32_t address : {0x0840u, 0x087Fu, 0xC040u, 0xFFFFu}) {
    EXPECT_EQ(model->ram()[address], 0xFF) << std::hex << address;
  }
}

// The raster interrupt at line 100 turns the border red, the one it then sets at line 200
// turns it blue again: two border colours in every frame.
TEST_F(HardwareModelTest, ARasterInterruptChangesTheBorderAtLineOneHundred) {
  boot(romsWith(
      {
          0x78,                          // SEI
          0xA9, 0x1B, 0x8D, 0x11, 0xD0,  // LDA #$1B, STA $D011: compare bit 8 clear
          0xA9, 100,  0x8D, 0x12, 0xD0,  // LDA #100, STA $D012
          0xA9, 0x01, 0x8D, 0x1A, 0xD0,  // LDA #1, STA $D01A: raster interrupt on
          0xA9, 0x06, 0x8D, 0x20, 0xD0,  // LDA #6, STA $D020
          0x58,                          // CLI
          0x4C, 0x16, 0xE0,              // JMP *
      },
      {
          0x48,                          // PHA
          0xA9, 0x01, 0x8D, 0x19, 0xD0,  // LDA #1, STA $D019: acknowledge
          0xAD, 0x12, 0xD0,              // LDA $D012
          0xC9, 150,  0xB0, 0x0C,        // CMP #150, BCS late
          0xA9, 0x02, 0x8D, 0x20, 0xD0,  // LDA #2, STA $D020
          0xA9, 200,  0x8D, 0x12, 0xD0,  // LDA #200, STA $D012
          0x68, 0x40,                    // PLA, RTI
          0xA9, 0x06, 0x8D, 0x20, 0xD0,  // late: LDA #6, STA $D020
          0xA9, 100,  0x8D, 0x12, 0xD0,  // LDA #100, STA $D012
          0x68, 0x40,                    // PLA, RTI
      }));
  model->runFrames(3);
  ASSERT_EQ(model->outcome(), RunOutcome::kRunning);
  const VicII& vic = model->vic();
  EXPECT_EQ(toolkit.presentedFrames, 3);
  EXPECT_EQ(toolkit.lastWidth, Frame::kWidth);  // the whole display, border included
  // The frame's rows are raster lines from 16: the border beside and across the window.
  const Frame& frame = vic.frame();
  const auto at = [&](int line, int x) { return frame.row(line - Frame::kFirstLine)[x]; };
  // The stores come early in lines 100 and 200: their left edges still show the colour
  // before, their right edges the new one.
  EXPECT_EQ(at(100, 0), 6);
  EXPECT_EQ(at(100, Frame::kWidth - 1), 2);
  EXPECT_EQ(at(101, 0), 2);
  EXPECT_EQ(at(200, 10), 2);
  EXPECT_EQ(at(200, Frame::kWidth - 1), 6);
  EXPECT_EQ(at(201, 10), 6);
  EXPECT_EQ(at(20, 200), 6);   // above the window the border runs across
  EXPECT_EQ(at(287, 200), 6);  // the last visible line
}

// Line 0 is compared in its second cycle, after the frame has ended: the service reads
// line 0 each time, once a frame. The flag of power-on's line 0 is up when the program
// enables the interrupt, so the first frame counts one too.
TEST_F(HardwareModelTest, ARasterInterruptAtLineZeroComesOnceAFrameAfterTheWrap) {
  boot(romsWith(
      {
          0x78,                          // SEI
          0xA9, 0x1B, 0x8D, 0x11, 0xD0,  // LDA #$1B, STA $D011
          0xA9, 0x00, 0x8D, 0x12, 0xD0,  // LDA #0, STA $D012
          0xA9, 0x01, 0x8D, 0x1A, 0xD0,  // LDA #1, STA $D01A
          0x58,                          // CLI
          0x4C, 0x11, 0xE0,              // JMP *
      },
      {
          0xAD, 0x12, 0xD0, 0x8D, 0x00, 0x04,  // LDA $D012, STA $0400
          0xA9, 0x01, 0x8D, 0x19, 0xD0,        // LDA #1, STA $D019
          0xEE, 0x01, 0x04,                    // INC $0401
          0x40,                                // RTI
      }));
  model->runFrames(3);
  EXPECT_EQ(model->ram()[0x0401], 3);
  model->runFrames(1);
  EXPECT_EQ(model->ram()[0x0401], 4);
  EXPECT_EQ(model->ram()[0x0400], 0);
}

// Drives one column after another and stores what the rows read: column 1 (A on row 2),
// column 7 (RUN/STOP on row 7), then all columns at once.
TEST_F(HardwareModelTest, AMatrixScanReadsTheHeldKeysThroughCiaOne) {
  boot(romsWith({
      0xA9, 0xFF, 0x8D, 0x02, 0xDC,        // LDA #$FF, STA $DC02: port A drives
      0xA9, 0x00, 0x8D, 0x03, 0xDC,        // LDA #0, STA $DC03: port B reads
      0xA9, 0xFD, 0x8D, 0x00, 0xDC,        // LDA #$FD, STA $DC00
      0xAD, 0x01, 0xDC, 0x8D, 0x00, 0x04,  // LDA $DC01, STA $0400
      0xA9, 0x7F, 0x8D, 0x00, 0xDC,        // LDA #$7F, STA $DC00
      0xAD, 0x01, 0xDC, 0x8D, 0x01, 0x04,  // LDA $DC01, STA $0401
      0xA9, 0x00, 0x8D, 0x00, 0xDC,        // LDA #0, STA $DC00
      0xAD, 0x01, 0xDC, 0x8D, 0x02, 0x04,  // LDA $DC01, STA $0402
      0x4C, 0x00, 0xE0,                    // JMP to the start
  }));
  model->keyboard().press(MatrixKey{1, 2});
  model->keyboard().press(key::kRunStop);
  model->runFrames(1);
  EXPECT_EQ(model->ram()[0x0400], 0xFB);
  EXPECT_EQ(model->ram()[0x0401], 0x7F);
  EXPECT_EQ(model->ram()[0x0402], 0x7B);
  model->keyboard().releaseAll();
  model->runFrames(1);
  EXPECT_EQ(model->ram()[0x0400], 0xFF);
  EXPECT_EQ(model->ram()[0x0402], 0xFF);
}

// Timer A of CIA 1 with a period of 1000 cycles interrupts about 19.7 times a frame of
// 19,656 cycles; the service counts in $0400 and acknowledges by reading $DC0D.
TEST_F(HardwareModelTest, CiaOneTimerAInterruptsAtItsPeriod) {
  boot(romsWith(
      {
          0xA9, 0xE7, 0x8D, 0x04, 0xDC,  // LDA #<999, STA $DC04
          0xA9, 0x03, 0x8D, 0x05, 0xDC,  // LDA #>999, STA $DC05
          0xA9, 0x81, 0x8D, 0x0D, 0xDC,  // LDA #$81, STA $DC0D
          0xA9, 0x11, 0x8D, 0x0E, 0xDC,  // LDA #$11, STA $DC0E: load and start
          0x58,                          // CLI
          0x4C, 0x15, 0xE0,              // JMP *
      },
      {
          0xEE, 0x00, 0x04,  // INC $0400
          0xAD, 0x0D, 0xDC,  // LDA $DC0D
          0x40,              // RTI
      }));
  model->runFrames(10);
  // 10 frames of 19,656 cycles from power-on: 196,560 cycles, 196 underflows.
  EXPECT_EQ(model->ram()[0x0400], 196);
  EXPECT_EQ(model->outcome(), RunOutcome::kRunning);
}

// The timer is read in the very cycle of the access within each instruction: reads by
// absolute loads four cycles apart, six with a NOP between, and five across an indexed load
// that crosses a page (its read of the register is its fifth cycle).
TEST_F(HardwareModelTest, TimerReadsLandInTheCycleOfTheirAccess) {
  boot(romsWith({
      0xA9, 0x00, 0x8D, 0x04, 0xDC,  // LDA #0, STA $DC04
      0xA9, 0x10, 0x8D, 0x05, 0xDC,  // LDA #$10, STA $DC05: the counter at $1000
      0xA9, 0x01, 0x8D, 0x0E, 0xDC,  // LDA #1, STA $DC0E: running
      0xAD, 0x04, 0xDC,              // LDA $DC04
      0xAE, 0x04, 0xDC,              // LDX $DC04
      0xEA,                          // NOP
      0xAC, 0x04, 0xDC,              // LDY $DC04
      0x8D, 0x00, 0x04,              // STA $0400
      0x8E, 0x01, 0x04,              // STX $0401
      0x8C, 0x02, 0x04,              // STY $0402
      0xA2, 0x05,                    // LDX #5
      0xAD, 0x04, 0xDC,              // LDA $DC04
      0xBC, 0xFF, 0xDB,              // LDY $DBFF,X: $DC04 after a page crossing
      0x8D, 0x03, 0x04,              // STA $0403
      0x8C, 0x04, 0x04,              // STY $0404
      0x4C, 0x30, 0xE0,              // JMP *
  }));
  model->runFrames(1);
  const auto& ram = model->ram();
  EXPECT_EQ(ram[0x0400] - ram[0x0401], 4);
  EXPECT_EQ(ram[0x0401] - ram[0x0402], 6);
  EXPECT_EQ(ram[0x0403] - ram[0x0404], 5);
}

// The alarm of CIA 1's clock set to 1:00:00.5, half a second (25.06 frames) after the
// reset (the clock started by its tenths), wakes the machine for its interrupt though no
// timer runs.
TEST_F(HardwareModelTest, TheClockAlarmInterruptsHalfASecondAfterReset) {
  boot(romsWith(
      {
          0xA9, 0x80, 0x8D, 0x0E, 0xDC,  // LDA #$80, STA $DC0E: 50 Hz
          0x8D, 0x0F, 0xDC,              // STA $DC0F: writes set the alarm
          0xA9, 0x01, 0x8D, 0x0B, 0xDC,  // LDA #1, STA $DC0B
          0xA9, 0x00, 0x8D, 0x0A, 0xDC,  // LDA #0, STA $DC0A
          0x8D, 0x09, 0xDC,              // STA $DC09
          0xA9, 0x05, 0x8D, 0x08, 0xDC,  // LDA #5, STA $DC08
          0xA9, 0x00, 0x8D, 0x0F, 0xDC,  // LDA #0, STA $DC0F
          0x8D, 0x08, 0xDC,              // STA $DC08: the clock starts at 1:00:00.0
          0xA9, 0x84, 0x8D, 0x0D, 0xDC,  // LDA #$84, STA $DC0D: the alarm interrupts
          0x58,                          // CLI
          0x4C, 0x28, 0xE0,              // JMP *
      },
      {
          0xAD, 0x0D, 0xDC, 0x8D, 0x00, 0x04,  // LDA $DC0D, STA $0400
          0xAD, 0x08, 0xDC, 0x8D, 0x01, 0x04,  // LDA $DC08, STA $0401
          0xEE, 0x02, 0x04,                    // INC $0402
          0x40,                                // RTI
      }));
  model->runFrames(25);
  EXPECT_EQ(model->ram()[0x0402], 0);
  model->runFrames(1);
  EXPECT_EQ(model->ram()[0x0402], 1);
  EXPECT_EQ(model->ram()[0x0400], 0x84);
  EXPECT_EQ(model->ram()[0x0401], 0x05);
  model->runFrames(25);
  EXPECT_EQ(model->ram()[0x0402], 1);
}

// Reads CIA 1's timer A early in line $32, runs `body`, and reads it again: what line $33
// took from the processor shows in between. `control` goes into $D011 first.
std::vector<uint8_t> timedFromLine32(uint8_t control, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> code = {
      0x78,                                         // SEI
      0xA9, control, 0x8D, 0x11, 0xD0,              // LDA #control, STA $D011
      0xA9, 0xFF,    0x8D, 0x04, 0xDC,              // LDA #$FF, STA $DC04
      0x8D, 0x05,    0xDC,                          // STA $DC05
      0xA9, 0x01,    0x8D, 0x0E, 0xDC,              // LDA #1, STA $DC0E: counting down
      0xAD, 0x12,    0xD0, 0xC9, 0x31, 0xD0, 0xF9,  // LDA $D012, CMP #$31, BNE back
      0xAD, 0x12,    0xD0, 0xC9, 0x32, 0xD0, 0xF9,  // LDA $D012, CMP #$32, BNE back
      0xAE, 0x04,    0xDC,                          // LDX $DC04
  };
  for (const uint8_t byte : body) code.push_back(byte);
  code.insert(code.end(), {0xAC, 0x04, 0xDC, 0x8E, 0x00, 0x04, 0x8C, 0x01, 0x04});
  const auto at = static_cast<uint16_t>(kResetCode + code.size());  // LDY $DC04, STX, STY
  code.insert(code.end(), {0x4C, static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)});
  return code;
}

// 130 cycles of code, up to early in line $34, that store `written` into $D011 after
// `nopsBefore` NOPs (24: about the start of line $33, 40: about its cycle 35).
std::vector<uint8_t> badLineProbe(uint8_t control, int nopsBefore, uint8_t written) {
  std::vector<uint8_t> body = {0xA9, written};  // LDA #written
  body.insert(body.end(), static_cast<size_t>(nopsBefore), 0xEA);
  body.insert(body.end(), {0x8D, 0x11, 0xD0});  // STA $D011
  body.insert(body.end(), static_cast<size_t>(60 - nopsBefore), 0xEA);
  return timedFromLine32(control, body);
}

// The NOPs read in every cycle (opcode, then the next byte), so the processor meets BA low
// in cycle 12 of line $33, the first it falls in: it waits there through cycle 54, 43
// cycles. Made bad by the store in cycle 38, the line's BA falls in 39 and the next read
// waits through 54.
TEST_F(HardwareModelTest, ABadLineHoldsTheProcessorInsideTheLine) {
  struct Case {
    const char* name;
    uint8_t control;
    int nopsBefore;
    uint8_t written;
    int stolen;
  };
  const Case cases[] = {
      {"no bad line between", 0x1D, 30, 0x1D, 0},
      {"the display off", 0x0B, 30, 0x0B, 0},
      {"a bad line", 0x1B, 30, 0x1B, 43},
      {"made good before BA falls", 0x1B, 24, 0x1D, 0},
      {"made bad before BA falls", 0x1D, 24, 0x1B, 43},
      {"made bad in the middle", 0x1D, 40, 0x1B, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boot(romsWith(badLineProbe(c.control, c.nopsBefore, c.written)));
    model->runFrames(1);
    const int elapsed = (model->ram()[0x0400] - model->ram()[0x0401]) & 0xFF;
    EXPECT_EQ(elapsed - 130, c.stolen);
  }
}

// `delay` cycles of NOPs (and a BIT zp for an odd count), then `probed`, which runs into
// line $33's bus request when `control` turns the display on (a bad line).
std::vector<uint8_t> stallProbe(uint8_t control, int delay, const std::vector<uint8_t>& probed) {
  std::vector<uint8_t> body(static_cast<size_t>(delay / 2 - delay % 2), 0xEA);
  if (delay % 2 != 0) {
    body.push_back(0x24);  // BIT $10
    body.push_back(0x10);
  }
  for (const uint8_t byte : probed) body.push_back(byte);
  return timedFromLine32(control, body);
}

// Line $33's BA falls in its cycle 12 and holds the bus through 54: the processor waits at
// its first read from there, its stores going through. With 59 cycles of delay BA falls at
// the opcode fetch of the probed instruction, each cycle less a cycle further into it. JSR
// reads its low byte and the stack, pushes twice, then reads its high byte; BRK reads its
// padding byte, pushes three times, then reads the vector.
TEST_F(HardwareModelTest, TheReadsOfJsrAndBrkWaitForTheBusAndTheirPushesGoThrough) {
  const std::vector<uint8_t> jsr = {0x20, 0x00, 0xE3};  // JSR $E300, an RTS there
  const std::vector<uint8_t> brk = {0x00, 0xEA};        // BRK onto the RTI at $E100
  struct Case {
    const char* what;
    const std::vector<uint8_t>& probed;
    int delay;
    int stolen;
  };
  const Case cases[] = {
      {"JSR, at its opcode", jsr, 59, 43},
      {"JSR, at its read of the stack", jsr, 57, 43},
      {"JSR, at its first push: both pushes go through", jsr, 56, 41},
      {"JSR, at its second push", jsr, 55, 42},
      {"JSR, at its high byte", jsr, 54, 43},
      {"BRK, at its read of the padding byte", brk, 58, 43},
      {"BRK, at its first push: all three go through", brk, 57, 40},
      {"BRK, at its push of the status", brk, 55, 42},
      {"BRK, at its read of the vector", brk, 54, 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int elapsed[2] = {};
    for (const bool bad : {false, true}) {
      RomImages roms = romsWith(stallProbe(bad ? 0x1B : 0x0B, c.delay, c.probed));
      roms.kernal[0x0300] = 0x60;  // RTS at $E300
      boot(roms);
      model->runFrames(1);
      elapsed[bad] = (model->ram()[0x0400] - model->ram()[0x0401]) & 0xFF;
    }
    EXPECT_EQ(elapsed[1] - elapsed[0], c.stolen);
  }
}

// Sprites with DMA from line $31 on and no bad line (the display off): timer A read early
// in line $32, after its sprite slots, and again 64 cycles of NOPs later, in line $33
// between its slots (cycles 11-54). The NOPs read in every cycle, so the processor loses
// every cycle of BA low between: the slots at the end of line $32 and the start of $33,
// one line's worth (2 cycles a sprite, 3 of BA lead, shared by neighbours).
std::vector<uint8_t> spriteDmaProbe(uint8_t mask) {
  std::vector<uint8_t> code = {
      0x78,              // SEI
      0xA9, 0x0B,        // LDA #$0B
      0x8D, 0x11, 0xD0,  // STA $D011: the display off
      0xA9, 0x31,        // LDA #$31
  };
  for (uint8_t n = 0; n < 8; ++n) code.insert(code.end(), {0x8D, uint8_t(2 * n + 1), 0xD0});
  code.insert(code.end(), {
                              0xA9, mask, 0x8D, 0x15, 0xD0,              // STA $D015
                              0xA9, 0xFF, 0x8D, 0x04, 0xDC,              // timer A from $FFFF
                              0x8D, 0x05, 0xDC,                          //
                              0xA9, 0x01, 0x8D, 0x0E, 0xDC,              // counting down
                              0xAD, 0x12, 0xD0, 0xC9, 0x31, 0xD0, 0xF9,  // wait for $31
                              0xAD, 0x12, 0xD0, 0xC9, 0x32, 0xD0, 0xF9,  // then $32
                              0xAE, 0x04, 0xDC,                          // LDX $DC04
                          });
  code.insert(code.end(), 32, 0xEA);
  code.insert(code.end(), {0xAC, 0x04, 0xDC, 0x8E, 0x00, 0x04, 0x8C, 0x01, 0x04});
  const auto at = static_cast<uint16_t>(kResetCode + code.size());
  code.insert(code.end(), {0x4C, static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)});
  return code;
}

TEST_F(HardwareModelTest, SpriteDmaHoldsTheProcessorTwoCyclesASpriteAndTheLeadOfThree) {
  struct Case {
    uint8_t mask;
    int lostInALine;
  };
  const Case cases[] = {{0x00, 0},  {0x01, 5},  {0x02, 5},  {0x03, 7},  {0x05, 9},
                        {0x07, 9},  {0x09, 10}, {0x18, 7},  {0x80, 5},  {0xC0, 7},
                        {0x81, 10}, {0xFF, 19}, {0x55, 17}, {0xAA, 17}, {0x0F, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mask));
    boot(romsWith(spriteDmaProbe(c.mask)));
    model->runFrames(1);
    const int elapsed = (model->ram()[0x0400] - model->ram()[0x0401]) & 0xFF;
    EXPECT_EQ(elapsed - 68, c.lostInALine);  // 64 cycles of NOPs and LDY's 4
  }
}

// A load of $DC04 right after the store that starts the timer sees two of its four cycles
// counted; the store that stops it 14 cycles after the start leaves it counting for two
// more: 16 - 14 = 2, and there it stays.
// Timer A, one-shot, interrupts while the main program reads the interrupt register with
// LDA $DC0D; the handler counts itself and reads the register too. The later the
// underflow (the larger the latch), the later the line comes.
std::vector<uint8_t> interruptAcknowledgeProbe(uint8_t latch) {
  return {
      0xA9, latch, 0x8D, 0x04, 0xDC,  // LDA #latch, STA $DC04
      0xA9, 0x00,  0x8D, 0x05, 0xDC,  // LDA #0, STA $DC05
      0xA9, 0x81,  0x8D, 0x0D, 0xDC,  // LDA #$81, STA $DC0D: timer A interrupts
      0x58,                           // CLI
      0xA9, 0x19,  0x8D, 0x0E, 0xDC,  // LDA #$19, STA $DC0E: one-shot, loaded, started
      0xEA, 0xEA,  0xEA, 0xEA,        // NOPs
      0xAD, 0x0D,  0xDC,              // LDA $DC0D
      0x8D, 0x01,  0x04,              // STA $0401
      0x4C, 0x1F,  0xE0,              // JMP *
  };
}

// The line that has come by the LDA's third cycle, where the processor polls, is taken
// after the LDA though its read in the fourth takes the line away again: the handler is
// entered and reads the register empty. A line sooner is taken before the LDA; one that comes
// in the LDA's last cycle is taken away by its read unseen, and a flag read a cycle before
// the 6526 pulls the line never pulls it.
TEST_F(HardwareModelTest, AnIrqSeenAtThePollIsTakenThoughTheLineGoesBeforeTheEnd) {
  const std::vector<uint8_t> handler = {
      0xEE, 0x00, 0x04,  // INC $0400
      0xAE, 0x0D, 0xDC,  // LDX $DC0D
      0x8E, 0x02, 0x04,  // STX $0402
      0x40,              // RTI
  };
  struct Case {
    uint8_t latch;
    int entries;
    uint8_t mainRead;
    uint8_t handlerRead;
  };
  const Case cases[] = {
      {2, 1, 0x00, 0x81},  {3, 1, 0x00, 0x81},   // before the LDA
      {4, 1, 0x81, 0x00},  {7, 1, 0x81, 0x00},   // seen at its poll, the first and last cycle
      {8, 0, 0x81, 0x00},                        // in its last cycle: read away, not seen
      {9, 0, 0x01, 0x00},                        // flagged in its last cycle, no line
      {10, 1, 0x00, 0x81}, {11, 1, 0x00, 0x81},  // after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.latch));
    boot(romsWith(interruptAcknowledgeProbe(c.latch), handler));
    model->runFrames(1);
    const auto& ram = model->ram();
    EXPECT_EQ(ram[0x0400], c.entries);
    EXPECT_EQ(ram[0x0401], c.mainRead);
    EXPECT_EQ(ram[0x0402], c.handlerRead);
  }
}

TEST_F(HardwareModelTest, TheTimerStartsAndStopsTwoCyclesAfterTheControlStore) {
  boot(romsWith({
      0xA9, 0x10, 0x8D, 0x04, 0xDC,  // LDA #$10, STA $DC04
      0xA9, 0x00, 0x8D, 0x05, 0xDC,  // LDA #0, STA $DC05: stopped at $0010
      0xA9, 0x01, 0x8D, 0x0E, 0xDC,  // LDA #1, STA $DC0E: start
      0xAD, 0x04, 0xDC,              // LDA $DC04
      0x8D, 0x00, 0x04,              // STA $0400
      0xA9, 0x00, 0x8D, 0x0E, 0xDC,  // LDA #0, STA $DC0E: stop
      0xAD, 0x04, 0xDC,              // LDA $DC04
      0x8D, 0x01, 0x04,              // STA $0401
      0xAD, 0x04, 0xDC,              // LDA $DC04
      0x8D, 0x02, 0x04,              // STA $0402
      0x4C, 0x26, 0xE0,              // JMP *
  }));
  model->runFrames(1);
  EXPECT_EQ(model->ram()[0x0400], 0x0E);
  EXPECT_EQ(model->ram()[0x0401], 0x02);
  EXPECT_EQ(model->ram()[0x0402], 0x02);
}

TEST_F(HardwareModelTest, BankingBasicOutShowsTheRamBeneathToTheProcessor) {
  boot(romsWith({
      0xA9, 0x55, 0x8D, 0x00, 0xA0,        // LDA #$55, STA $A000: under the ROM
      0xAD, 0x00, 0xA0, 0x8D, 0x00, 0x04,  // LDA $A000, STA $0400: BASIC's byte
      0xA9, 0x36, 0x85, 0x01,              // LDA #$36, STA $01: data first,
      0xA9, 0x2F, 0x85, 0x00,              // LDA #$2F, STA $00: then BASIC out
      0xAD, 0x00, 0xA0, 0x8D, 0x01, 0x04,  // LDA $A000, STA $0401
      0xA5, 0x01, 0x8D, 0x02, 0x04,        // LDA $01, STA $0402
      0x4C, 0x1E, 0xE0,                    // JMP *
  }));
  model->runFrames(1);
  EXPECT_EQ(model->ram()[0x0400], 0xBA);
  EXPECT_EQ(model->ram()[0x0401], 0x55);
  EXPECT_EQ(model->ram()[0x0402], 0x36);
  EXPECT_EQ(model->bus().bankingLines(), 6);
}

TEST_F(HardwareModelTest, RestoreRaisesOneNmiPerPressWhateverTheIFlag) {
  boot(romsWith({0x78, 0x4C, 0x01, 0xE0},            // SEI, JMP *
                {kRti}, {0xEE, 0x00, 0x04, 0x40}));  // INC $0400, RTI
  model->runFrames(1);
  model->setRestore(true);
  model->runFrames(1);
  EXPECT_EQ(model->ram()[0x0400], 1);
  model->runFrames(1);  // still held: no second edge
  EXPECT_EQ(model->ram()[0x0400], 1);
  model->setRestore(false);
  model->setRestore(true);
  model->runFrames(1);
  EXPECT_EQ(model->ram()[0x0400], 2);
}

TEST_F(HardwareModelTest, CiaTwoPortASelectsTheVideoBank) {
  boot(romsWith({
      0xA9, 0x03, 0x8D, 0x02, 0xDD,  // LDA #3, STA $DD02
      0xA9, 0x01, 0x8D, 0x00, 0xDD,  // LDA #1, STA $DD00: bank 2
      0x4C, 0x0A, 0xE0,              // JMP *
  }));
  EXPECT_EQ(model->vic().bankBase(), 0x0000);
  model->runFrames(1);
  EXPECT_EQ(model->vic().bankBase(), 0x8000);
}

// In real time 50 frames of 312 lines of 63 cycles take 50 x 19,656 / 985,248 s of host
// time, about 0.9975 s: the PAL rate of 50.12 frames a second.
TEST_F(HardwareModelTest, RealTimeRunsFiftyFramesASecond) {
  boot(romsWith({0x4C, 0x00, 0xE0}));  // JMP *
  model->setRealTime(true);
  model->runFrames(1);  // the pacer counts from here
  const int64_t start = toolkit.clockNs;
  model->runFrames(50);
  const double seconds = static_cast<double>(toolkit.clockNs - start) / 1e9;
  EXPECT_NEAR(seconds, 50.0 / kFramesPerSecond, 0.001);
  EXPECT_NEAR(kFramesPerSecond, 50.12, 0.005);
  EXPECT_GT(toolkit.paceWaits, 40);

  model->setRealTime(false);  // warp: no waiting at all
  const int waits = toolkit.paceWaits;
  model->runFrames(50);
  EXPECT_EQ(toolkit.paceWaits, waits);
}

TEST_F(HardwareModelTest, AJammedProcessorHaltsTheRunWithAMessage) {
  boot(romsWith({0xEA, 0x02}));  // NOP, then a jamming opcode
  model->runFrames(5);
  EXPECT_EQ(model->outcome(), RunOutcome::kHalted);
  ASSERT_EQ(toolkit.messages.size(), 1u);
  EXPECT_EQ(toolkit.messages[0], "Processor jammed by $02 at $E001");
}

// A 6502 loop reads OSC3 256 times, 14 cycles apart, the first read 4 cycles after the store
// that starts voice 3 (the test bit held its accumulator at 0 until then): each byte is the
// waveform the chip gives at the cycle of its read.
class HardwareModelOsc3Test : public HardwareModelTest,
                              public ::testing::WithParamInterface<uint8_t> {};

TEST_P(HardwareModelOsc3Test, ALoopReadsVoice3sWaveformCycleByCycle) {
  const uint8_t waveform = GetParam();
  constexpr uint16_t kFrequency = 0x2D45;
  constexpr uint16_t kPulseWidth = 0x800;
  boot(romsWith({
      0x78,                              // SEI
      0xA9, 0x08,     0x8D, 0x12, 0xD4,  // LDA #$08, STA $D412: test bit
      0xA9, 0x00,     0x8D, 0x10, 0xD4,  // LDA #0, STA $D410
      0xA9, 0x08,     0x8D, 0x11, 0xD4,  // LDA #8, STA $D411: pulse width $800
      0xA9, 0x45,     0x8D, 0x0E, 0xD4,  // LDA #$45, STA $D40E
      0xA9, 0x2D,     0x8D, 0x0F, 0xD4,  // LDA #$2D, STA $D40F: frequency $2D45
      0xA2, 0x00,                        // LDX #0
      0xA9, waveform, 0x8D, 0x12, 0xD4,  // LDA #waveform, STA $D412
      0xAD, 0x1B,     0xD4,              // loop: LDA $D41B
      0x9D, 0x00,     0x03,              // STA $0300,X
      0xE8, 0xD0,     0xF7,              // INX, BNE loop
      0xA9, 0x00,     0x8D, 0xFF, 0xD7,  // LDA #0, STA $D7FF: the test exit
      0x4C, 0x2F,     0xE0,              // JMP *
  }));
  model->enableTestExit();
  model->runFrames(2);
  ASSERT_EQ(model->testExitStatus(), 0);
  for (int k = 0; k < 256; ++k) {
    ASSERT_EQ(model->ram()[0x0300 + k],
              test::osc3Of(waveform, kFrequency, 4 + 14 * static_cast<uint64_t>(k), kPulseWidth))
        << "read " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Waveforms, HardwareModelOsc3Test,
                         ::testing::Values(0x10, 0x20, 0x40, 0x80));

}  // namespace
}  // namespace tamo::c64
