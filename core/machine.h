#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/kernal_files.h"
#include "common/key_map.h"
#include "common/pacer.h"
#include "common/rom_images.h"

namespace tamo {

class Toolkit;
namespace drive {
class DriveService;
}

// A truth value as the machine stores it: True is -1, False is 0.
using Truth = int16_t;
constexpr Truth kTrue = -1;
constexpr Truth kFalse = 0;

constexpr int32_t kMemorySize = 65537;  // $0000-$FFFF and one spare cell
constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;
constexpr int32_t kPixelCount = kScreenWidth * kScreenHeight + 1;  // and one spare cell

// Cells of the address space that the machine itself reads or writes.
namespace cell {
constexpr int32_t kStopKeyRow = 0x0091;  // the stock KERNAL's STOP test reads it
constexpr int32_t kNmiMark = 0x00A5;     // the ROM tells an NMI from the frame interrupt by it
constexpr int32_t kKeyCount = 0x00C6;
constexpr int32_t kStack = 0x0100;
constexpr int32_t kKeyBuffer = 0x0277;
constexpr int32_t kScreenPage = 0x0288;
constexpr int32_t kKeyBufferSize = 0x0289;
constexpr int32_t kInterruptVector = 0x0318;
constexpr int32_t kCharacterCopy = 0x0800;
constexpr int32_t kBasic = 0xA000;
constexpr int32_t kTestProgram = 0xC000;
constexpr int32_t kCharacterRom = 0xD000;
constexpr int32_t kRasterLine = 0xD012;
constexpr int32_t kBorderColour = 0xD020;
constexpr int32_t kBackgroundColour = 0xD021;
constexpr int32_t kKeyboardColumns = 0xDC01;
constexpr int32_t kTimerA = 0xDC04;
constexpr int32_t kTimerB = 0xDC06;
constexpr int32_t kTestExit = 0xD7FF;  // headless: a store here ends the run
constexpr int32_t kKernal = 0xE000;
constexpr int32_t kRevision = 0xE4AC;
constexpr int32_t kReset = 0xFCE2;
constexpr int32_t kFrameInterrupt = 0xFE47;
constexpr int32_t kNmiVector = 0xFFFA;
}  // namespace cell

constexpr int32_t kCyclesPerLine = 39;
constexpr uint8_t kLastLine = 199;
constexpr uint16_t kResetKey = 96;  // the back-quote

// The buttons of a message raised by an instruction.
enum class ReportAnswers : uint8_t {
  kOk,        // go on
  kOkOrStop,  // go on, or halt the machine
};

enum class RunState : uint8_t {
  kRunning,
  kEnded,   // the window closed: no further pass runs
  kHalted,  // an opcode without a handler: waits for the reset key
};

// Which processor runs the instructions: the designed table processor, or the exact NMOS 6510
// with the chip's cycle counts, decimal mode and undocumented opcodes.
enum class Processor : uint8_t { kTable, kExact };

// The whole emulated machine: one record of named fields and the operations on it.
// Everything runs on one thread; the front end reaches the machine between passes only.
class Machine {
 public:
  explicit Machine(Toolkit& toolkit) : toolkit_(toolkit) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- start-up ---
  // First stage: palette, registers, memory, ROM images, vector, caption, test program.
  void load(const RomImages& roms);
  // Second stage: points the processor at the reset code and fixes the settings.
  void start();

  // --- run loop ---
  // Runs passes until the program ends. Never returns while the machine runs.
  void cpuloop();
  void runPass();
  // The same pass done the straightforward way: the reference the run loop must match in
  // every field, cell, pixel and toolkit call.
  void runReferencePass();
  // Runs passes until `count` more frame ends have happened, the program ended, the
  // machine halted or `instructionLimit` instructions in all have run (0: no limit).
  void runFrames(uint64_t count, uint64_t instructionLimit = 0);
  // runFrames for a run nobody watches: it ends early, returning false, when the cycle count
  // stands still for `stillInstructions` instructions (instructions that take no time, such
  // as BRK here, in a loop), since no frame would ever end. `frameEnds + count` must not wrap.
  static constexpr uint64_t kStillInstructions = 10'000'000;
  bool runFramesWhileTimePasses(uint64_t count, uint64_t instructionLimit = 0,
                                uint64_t stillInstructions = kStillInstructions);
  // Executes the one instruction at PC, outside the pass structure. For tests and tools.
  // Returns false when the opcode has no handler or the exact processor jams on it.
  bool step();
  // Bare processor mode: the exact processor alone on plain RAM, no CIA counters, lines,
  // frames or interrupts. Runs until an instruction jumps or branches to itself, the test
  // exit, a jam, or `instructionLimit` instructions in all (0: no limit).
  void runBare(uint64_t instructionLimit = 0);
  void ciatick();
  void frameinterrupt();

  // --- processor status ---
  void packstatus();
  void unpackstatus(uint8_t status);
  void push(uint8_t byte) { mem[cell::kStack + sp--] = byte; }
  uint8_t pull() { return mem[cell::kStack + ++sp]; }
  // A store by the processor: the ROM areas keep their images.
  void store(int32_t address, uint8_t byte) {
    if (!isRom(address)) mem[address] = byte;
    if (address == cell::kTestExit) [[unlikely]]
      testExit(byte);
  }
  // A store to the test-exit cell: when enabled, the run ends with the first such `byte` as
  // its status.
  void testExit(uint8_t byte) {
    if (!testExitEnabled || testExitStatus) return;
    testExitStatus = byte;
    runState = RunState::kEnded;
  }
  static constexpr bool isRom(int32_t address) {
    return (address >= cell::kBasic && address < cell::kBasic + 0x2000) || address >= cell::kKernal;
  }

  // The processor's intermediate results, kept in the record's work fields.
  void noteCompare(uint8_t operand) { compareval = operand; }
  void noteShift(uint8_t result) { adder = result; }
  void noteBitTest(int16_t anded) { value = anded; }

  // --- video ---
  void setuppalette();
  int32_t colourOf(uint8_t number) const;
  void tcol();
  [[gnu::noinline]] void updatevic(int32_t line);
  // The next draw of every line draws it afresh (after the character image changed).
  void forgetDrawnLines() { drawnLines_ = {}; }

  // --- keys and menus ---
  // A typed character from the front end. Goes into the keyboard buffer in order, or waits
  // in the machine's queue while the buffer is full or interrupts are off.
  void keyPress(uint16_t code);
  // A key of the key map. Typed keys go into the keyboard buffer in order; RUN/STOP also
  // holds the STOP test for a while, RESTORE raises the NMI, the reset key resets first.
  void pressKey(const C64Key& key);
  // Types text as a paste does (see keysOfText); returns the characters dropped.
  size_t typeText(const std::string& text);
  // The processor's non-maskable interrupt: pushes PC and status, sets I, goes on at the
  // address in $FFFA/$FFFB.
  void nmi();
  // Moves waiting keys into the keyboard buffer while it has room and interrupts are on.
  void feedKeyboardBuffer();
  void setSkipLevel(uint8_t level) { skiplevel = level; }
  // Real time: the frame-end pump waits for host time to catch up with the cycles spent.
  // Off (warp speed) the machine runs as fast as the host allows. Off after start-up.
  void setRealTime(bool on);
  bool realTime() const { return realTime_; }
  // Kept for the window's key-down hook; does nothing.
  int16_t doKey(int16_t down, int16_t ascii, int16_t mods);

  // --- drive 8 ---
  // An indirect JMP has landed on the KERNAL's LOAD or SAVE entry from the instruction at
  // `pc`: for device 8 the drive service carries the routine out and the result is the
  // address the routine returns to; for other devices it is `target`, the ROM's own code.
  [[gnu::cold, gnu::noinline]] int32_t serveKernalEntry(int32_t target, int32_t pc);
  // Where JMP (ind) goes on from `pc` to `target`: drive 8's service, or `target`.
  int32_t indirectJumpTarget(int32_t target, int32_t pc) {
    if (kernal::isFileEntry(target)) [[unlikely]]
      return serveKernalEntry(target, pc);
    return target;
  }
  // BRK: the report of its address. Builds its text out of the run loop's body.
  [[gnu::cold, gnu::noinline]] void reportBreak(int32_t pc);
  // What device 8 holds; nullptr: no drive, LOAD and SAVE on it report DEVICE NOT PRESENT.
  drive::DriveService* drive8 = nullptr;

  // Ends the run: no further pass runs (the window was closed).
  void end() { runState = RunState::kEnded; }

  // Records a message for the user from inside an instruction, which then completes. The
  // run loop shows it before the next instruction, with the whole state in the record, and
  // goes on from the state the box's handlers leave (a reset, a closed window). A message
  // that offers Stop beside OK halts the machine when Stop is chosen, as an opcode without a
  // handler does, so that a program raising it over and over can be left. Kept out of line
  // and cold: the run loop inlines the handlers around it.
  [[gnu::cold, gnu::noinline]] void raiseReport(std::string_view text,
                                                ReportAnswers answers = ReportAnswers::kOk);
  // A jam opcode met at `pc`: the machine halts and reports it. Out of line for the same reason.
  [[gnu::cold, gnu::noinline]] void haltOnJam(uint8_t opcode, uint16_t pc);

  Toolkit& toolkit() { return toolkit_; }

  // ------------------------------------------------------------------ state record
  Truth deb = kFalse;
  uint8_t adder = 0;
  int32_t address = 0;
  uint8_t frameskip = 0;
  uint8_t skiplevel = 0;
  int32_t f = 0;
  int16_t xres = 0;
  int16_t X = 0;
  uint8_t bitpat = 0;
  int32_t pencol = 0;
  int32_t cycles = 0;
  uint8_t cpustat = 0;
  int16_t value = 0;
  int16_t offset = 0;
  uint8_t IAL = 0;
  uint8_t compareval = 0;
  uint8_t crc = 0;
  int32_t PC = 0;
  uint8_t Accumulator = 0;
  uint8_t Xreg = 0;
  uint8_t Yreg = 0;
  int32_t HIBYTE = 0;
  int32_t LOBYTE = 0;
  uint8_t sp = 0;
  int32_t returnaddress = 0;
  uint8_t datlin = 0;
  int16_t yposs = 0;
  uint8_t Nflag = 0;
  uint8_t Zflag = 0;
  uint8_t Cflag = 0;
  uint8_t Iflag = 0;
  uint8_t Dflag = 0;
  uint8_t Vflag = 0;
  uint8_t Bflag = 0;
  uint8_t LogicalFlag = 0;

  int32_t VICblack = 0;
  int32_t VICwhite = 0;
  int32_t VICred = 0;
  int32_t VICcyan = 0;
  int32_t VICpurple = 0;
  int32_t VICgreen = 0;
  int32_t VICblue = 0;
  int32_t VICyellow = 0;
  int32_t VICorange = 0;
  int32_t VICbrown = 0;
  int32_t VICLTred = 0;
  int32_t VICgray1 = 0;
  int32_t VICgray2 = 0;
  int32_t VICltgreen = 0;
  int32_t VICltblue = 0;
  int32_t VICgray3 = 0;

  std::array<uint8_t, kMemorySize> mem{};
  // The character image as loaded at start-up: the glyphs drawn. The copy at $0800 is
  // ordinary memory the program may use; stores there do not change the picture.
  std::array<uint8_t, kChargenSize> characterImage{};
  int32_t bordercol = 0;
  int32_t backcol = 0;
  std::array<int32_t, kPixelCount> pixels{};

  // ------------------------------------------------------------------ emulation bookkeeping
  RunState runState = RunState::kRunning;
  std::string caption;
  uint64_t frameEnds = 0;
  // Every cycle the processor has spent, with the surplus each line drops: host time
  // follows this count.
  uint64_t spentCycles = 0;
  // The machine's own time: the line periods it has run at their nominal 39 cycles each,
  // whatever their passes spent; a frame of 200 lines is 7,800 cycles, 126.3 frames a
  // second. Host time follows this count, so the jiffy clock keeps the wall clock's pace.
  uint64_t pacedCycles() const { return linePeriods_ * kCyclesPerLine; }
  Pacer pacer;
  uint64_t instructions = 0;
  // Instructions run through the opcodes the original table lacked (positions 116-151).
  uint64_t offTableInstructions = 0;
  std::deque<uint16_t> pendingKeys;
  // A message raised by the instruction just run, not shown yet, and how it may be answered.
  std::optional<std::string> pendingReport;
  ReportAnswers pendingReportAnswers = ReportAnswers::kOk;
  // RUN/STOP held: frame ends it is held for at most.
  uint8_t stopHeldFrames = 0;
  Processor processor = Processor::kTable;
  // Bare processor mode: every cycle since the start, never reset by a line.
  bool bare = false;
  uint64_t totalCycles = 0;
  // Headless runs enable the test exit; a store to it sets the status the run ends with.
  bool testExitEnabled = false;
  std::optional<uint8_t> testExitStatus;

  // Shows the pending report in a message box; the record must hold the whole state.
  [[gnu::noinline]] void showPendingReport();

 private:
  static constexpr uint64_t kNoLimit = UINT64_MAX;
  // The run loop: passes until `passLimit` passes have run, the frame ends reach
  // `frameTarget`, `instructions` reaches `instructionLimit` or the machine stops running.
  void runPasses(uint64_t frameTarget, uint64_t instructionLimit, uint64_t passLimit);
  // The exact processor's run loop, which the table processor's hands over to. It leaves
  // early when the processor was switched, before the pass it would have run; `passLimit`
  // counts down the passes run, and `refreshed` says whether debug mode's refresh before that
  // pass has been made.
  void runExactPasses(uint64_t frameTarget, uint64_t instructionLimit, uint64_t& passLimit,
                      bool& refreshed);
  // What the exact loop does before a pass and at the end of a line; false: leave the loop.
  struct PassControl;
  bool beginPass(PassControl& c, bool exactLoop, uint64_t instructionLimit, uint64_t& passLimit,
                 bool& refreshed);
  bool endLine(PassControl& c, uint64_t frameTarget);
  // Calls the run loop makes with the whole state in the record: kept out of its body.
  [[gnu::noinline]] void pumpWindowEvents();
  // Debug mode's refresh before a pass: window events, then the debugger panel.
  [[gnu::noinline]] void refreshBeforePass();
  [[gnu::noinline]] void endFrame();
  [[gnu::noinline]] void haltOnUnimplemented();
  // The straightforward pass's dispatch: a lookup per instruction, handlers on the record.
  void referenceDispatch();
  // The exact processor's instructions of one pass, on the record.
  void dispatchExact();
  bool stepExact();
  void frameinterruptExact();

  [[gnu::noinline]] void betweenLines();
  void checkHostTime();
  bool paceToHostTime();
  void scheduleLineCheck() {
    lineCheckSpan_ = stopAwaitsReturn_ ? 1 : linesUntilHostCheck_;
    linesUntilCheck_ = lineCheckSpan_;
  }
  void holdStopKeyAtFrameEnd(bool interruptRaised, uint8_t interruptedStack);
  void holdStopKeyBetweenLines();
  void releaseStopKey();

  // Line periods run, counted whenever the lines of a span are known to have passed.
  uint64_t linePeriods_ = 0;
  // Lines until the run loop next calls betweenLines, out of a span of lineCheckSpan_.
  uint32_t linesUntilCheck_ = kLinesBetweenHostChecks;
  uint32_t lineCheckSpan_ = kLinesBetweenHostChecks;
  // A frame that runs this many lines without ending has host time looked at, and again
  // after as many more: cheap, and about 10 ms of emulated time.
  static constexpr uint32_t kLinesBetweenHostChecks = 256;
  uint32_t linesUntilHostCheck_ = kLinesBetweenHostChecks;
  // Host time of the last event handling in a long frame; 0 until its first host check.
  int64_t longFrameEventsNs_ = 0;
  static constexpr int64_t kLongestWithoutEventsNs = 20'000'000;
  bool realTime_ = false;
  // The STOP test is shown held once the frame interrupt that the stack depth
  // `stopAwaitsStack_` marks has returned.
  bool stopAwaitsReturn_ = false;
  uint8_t stopAwaitsStack_ = 0;
  bool stopShown_ = false;
  // At the frame end under way, before its keys came: the buffer was empty.
  bool stopKeyTaken_ = false;
  std::optional<uint8_t> columnsBeforeRestore_;

  // What a raster line was last drawn from: when it is drawn from the same inputs again,
  // its pixels already hold the right values.
  struct DrawnLine {
    std::array<uint8_t, 40> screenCodes;
    uint8_t glyphRow;
    uint8_t drawn;  // 0 until the line is first drawn from the current character image
    int32_t background;
    int32_t pen;
  };
  std::array<DrawnLine, kScreenHeight> drawnLines_{};
  // Rows of `pixels` redrawn with new values since the last presented frame.
  std::array<uint8_t, kScreenHeight> changedRows_{};

  Toolkit& toolkit_;
};

}  // namespace tamo
