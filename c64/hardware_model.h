#pragma once

// The C64 hardware model: the exact 6510 on the paged bus, CIA 1 and 2, the VIC-II, colour
// RAM and the keyboard matrix, run by a cycle scheduler. It works on the machine record's
// registers, its 64 KB as RAM, its frame counters and its toolkit; the designed machine's
// run loop never calls into it, so that model pays nothing for this one.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "c64/bus.h"
#include "c64/cia.h"
#include "c64/interrupt_lines.h"
#include "c64/key_typer.h"
#include "c64/keyboard_matrix.h"
#include "c64/scheduler.h"
#include "c64/sid.h"
#include "c64/sound_resampler.h"
#include "c64/vic.h"
#include "core/machine.h"
#include "core/rom_images.h"
#include "cpu/exact_6510.h"

namespace tamo::c64 {

// PAL: 312 lines of 63 cycles at 985,248 cycles a second, the pacer's rate.
constexpr double kFramesPerSecond =
    static_cast<double>(Pacer::kPalCyclesPerSecond) / Vic::kCyclesPerFrame;

class HardwareModel;

// The bus as the processor holds it: a pointer, so the processor's copy stays small. Each
// access takes one cycle of the bus clock, so a chip sees the cycle it is reached in.
struct BusHandle {
  Bus* bus;
  HardwareModel* model;
  uint8_t read(uint16_t address) const {
    const uint8_t value = bus->read(address);
    ++bus->clock;
    return value;
  }
  void write(uint16_t address, uint8_t value) const {
    bus->write(address, value);
    ++bus->clock;
  }
  // The read-modify-write instructions store the unchanged byte first: a chip register
  // (an interrupt flag being acknowledged) sees both stores.
  void writeUnchanged(uint16_t address, uint8_t value) const { write(address, value); }
  // A jump onto the KERNAL's LOAD or SAVE entry goes to drive 8.
  uint16_t indirectJump(uint16_t target, uint16_t opcodeAt) const;
};

class HardwareModel {
 public:
  explicit HardwareModel(Machine& machine);
  HardwareModel(const HardwareModel&) = delete;
  HardwareModel& operator=(const HardwareModel&) = delete;

  // Takes the ROM images (and, through the machine, the palette and the caption), then
  // switches the machine on.
  void load(const RomImages& roms);
  // Power on: RAM and colour RAM cleared, then a reset.
  void powerOn();
  // The reset line: every chip reset, keys let go, the processor started at the KERNAL's
  // reset vector; RAM keeps what it holds.
  void reset();

  // Runs until `count` more frames have ended, the run ended or halted, or
  // `instructionLimit` instructions in all have run (0: no limit).
  void runFrames(uint64_t count, uint64_t instructionLimit = 0);
  // The same run done the straightforward way, one processor call on the record per
  // instruction: the reference the threaded run loop must match cycle for cycle.
  void runFramesReference(uint64_t count, uint64_t instructionLimit = 0);
  // Runs until the run ends; while the processor is halted, waits for window events.
  void cpuloop();

  // --- keys ---
  // A key typed (paste, --type): pressed and let go in the matrix at the pace of the
  // KERNAL's scan, after the keys typed before it. False for a code no key gives.
  bool typeKey(const C64Key& key) { return typer_.type(key); }
  // Types text as a paste does (see keysOfText); returns the characters dropped.
  size_t typeText(const std::string& text);
  size_t keysWaiting() const { return typer_.waiting(); }
  // A host key held down, and let go: `host` names the host key, so its release lets go of
  // what its press held, whatever the modifiers then. RESTORE holds the NMI line, the reset
  // key resets.
  void holdKey(uint32_t host, const C64Key& key);
  void releaseKey(uint32_t host);
  void releaseHeldKeys();
  KeyboardMatrix& keyboard() { return matrix_; }
  void setRestore(bool held) { lines_.setNmi(InterruptLines::kRestore, held); }

  // --- sound ---
  // While sound is on the SID computes its output and takeSound hands it over at the host
  // rate (48 kHz, 16-bit mono); off, the chip keeps only what the processor reads back.
  void setSoundOn(bool on);
  bool soundOn() const { return sid_.outputEnabled(); }
  // Appends the sound made since the last call to `out`; `finish` also lets out what the
  // resampler still holds back (at the end of a run).
  void takeSound(std::vector<int16_t>& out, bool finish = false);
  void setSidModel(SidModel model) { sid_.setModel(model); }

  // --- state, for the front ends and tests ---
  Bus& bus() { return bus_; }
  Vic& vic() { return vic_; }
  Cia& cia1() { return cia1_; }
  Cia& cia2() { return cia2_; }
  Sid& sid() { return sid_; }
  InterruptLines& interruptLines() { return lines_; }
  uint64_t cycle() const { return scheduler_.now; }
  // The processor's view of the 64 KB, I/O cells as the RAM beneath.
  std::array<uint8_t, kRamSize> processorView() const;

  // A jump onto the KERNAL's LOAD or SAVE entry: drive 8 serves it as in the designed
  // machine, while the KERNAL is banked in. Returns where the processor goes on.
  [[gnu::cold, gnu::noinline]] uint16_t serveKernalEntry(uint16_t target, uint16_t pc);

  // The bus as the threaded run loop's processor holds it (c64/hardware_run_loop.cpp).
  struct LoopBus;

 private:
  class KernalHost;
  void resetChips();
  void runToNextEventReference(uint64_t& instructionsLeft);
  [[gnu::noinline]] void showPendingReport();
  [[gnu::noinline]] bool serviceInterrupts(bool irqMasked);
  [[gnu::noinline]] void handleEvents();
  [[gnu::noinline]] bool handleEventsQuietly();
  void handleDueEvents();
  int64_t loopCyclesFrom(uint64_t now);
  struct ChipRead {
    uint8_t value;
    int64_t left;
  };
  [[gnu::cold, gnu::noinline]] ChipRead readChipInLoop(uint16_t address, uint32_t access,
                                                       int64_t left);
  [[gnu::cold, gnu::noinline]] int64_t writeChipInLoop(uint16_t address, uint8_t value,
                                                       uint32_t access, int64_t left);
  bool endsFrame() const;
  void endLine();
  uint64_t lineStart() const { return scheduler_.at(Scheduler::kLineEnd) - Vic::kCyclesPerLine; }
  void scheduleBadLine(uint64_t from);
  void handleVicEvent();
  void endFrame();
  void paceToHostTime();
  void scheduleCia(Scheduler::Event event, const Cia& cia);
  bool keyboardBufferHasRoom() const;

  static uint8_t readVic(void* model, uint16_t address);
  static void writeVic(void* model, uint16_t address, uint8_t value);
  static uint8_t readSid(void* model, uint16_t address);
  static void writeSid(void* model, uint16_t address, uint8_t value);
  static uint8_t readCia1(void* model, uint16_t address);
  static void writeCia1(void* model, uint16_t address, uint8_t value);
  static uint8_t readCia2(void* model, uint16_t address);
  static void writeCia2(void* model, uint16_t address, uint8_t value);
  static uint8_t keyboardLines(void* model, int port, uint8_t outputA, uint8_t outputB);

  Machine& machine_;
  std::array<uint8_t, kRomSize> basic_{};
  std::array<uint8_t, kRomSize> kernal_{};
  std::array<uint8_t, kCharacterRomSize> characters_{};
  InterruptLines lines_;
  Bus bus_;
  Cia cia1_;
  Cia cia2_;
  Vic vic_;
  Sid sid_;
  std::unique_ptr<SoundResampler> resampler_;
  KeyboardMatrix matrix_;
  KeyTyper typer_;
  // The host keys held now and what each holds, in the order of their presses; a few at a
  // time. The KERNAL's scan reads one key (with the modifiers held) at a time, so each press
  // goes into the matrix after the key before it has been down kShortestHoldFrames; the
  // earlier keys the host has let go leave the matrix then, and so do those it still holds
  // whose modifier differs from the new key's (they stay out until let go). Keys the host
  // holds with the same modifier stay down together, as a game expects. So the scan sees
  // every tapped key once, in order, with the modifiers the host gave it. A key
  // let go sooner stays down until then; a key going down again right after it went up
  // waits for a frame end, so the scan sees it up between.
  static constexpr uint8_t kShortestHoldFrames = 2;
  // kModifierFirst: its modifier is down and the key follows at the next frame end, so a
  // scan under way when the frame ends cannot see the key without its modifier.
  enum class Hold : uint8_t { kWaiting, kModifierFirst, kInMatrix, kOut };
  struct HeldKey {
    uint32_t host;
    C64Key key;
    Hold hold = Hold::kWaiting;
    uint8_t frames = 0;  // frame ends since it went into the matrix
    bool letGo = false;
  };
  std::vector<HeldKey> held_;
  // The matrix keys let go (bit column * 8 + row), modifiers included, at the cycle
  // keysUpAt_. Window events come in at a frame end, some before its count goes up and some
  // after, while the clock stands still: the cycle tells one frame end from the next.
  uint64_t keysUp_ = 0;
  uint64_t keysUpAt_ = kNever;
  void letGoOf(const HeldKey& held);
  void releaseLateKeys();
  void pressWaitingKey();
  std::array<int32_t, Vic::kLinesPerFrame> borderPixels_{};
  Scheduler scheduler_;
  Exact6510<BusHandle> cpu_;
  // What the threaded loop's interrupt poll knows of the instruction run last: whether it
  // was CLI, SEI or PLP, which leave the poll the I flag from before them, and that flag.
  bool pollMaskHeld_ = false;
  uint8_t heldPollMask_ = 0;
  // The cycle after which the threaded loop next looks between instructions: the next event,
  // or at once while an interrupt line asks (see loopCyclesFrom).
  uint64_t loopDue_ = 0;
  uint64_t limitDue_ = kNever;  // the cycle by which the instruction limit may be reached
};

}  // namespace tamo::c64
