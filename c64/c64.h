#pragma once

// The C64 hardware model: the exact 6510 on the paged bus, CIA 1 and 2, the VIC-II, colour
// RAM and the keyboard matrix, run by a cycle scheduler. It owns all of its state: RAM,
// colour RAM, ROM images, the processor and its registers, the chips, the frame and cycle
// counts; it reaches the front end only through the toolkit.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "c64/bus.h"
#include "c64/chip.h"
#include "c64/cia.h"
#include "c64/control_ports.h"
#include "c64/interrupt_lines.h"
#include "c64/key_typer.h"
#include "c64/keyboard_matrix.h"
#include "c64/palette.h"
#include "c64/sid.h"
#include "c64/snapshot.h"
#include "c64/sound_resampler.h"
#include "c64/vic_ii.h"
#include "common/key_map.h"
#include "common/machine_model.h"
#include "common/pacer.h"
#include "common/rom_images.h"
#include "cpu/exact_6510.h"

namespace tamo {
class Toolkit;
namespace drive {
class DriveService;
}
}  // namespace tamo

namespace tamo::c64 {

// PAL: 312 lines of 63 cycles at 985,248 cycles a second, the pacer's rate.
constexpr double kFramesPerSecond =
    static_cast<double>(Pacer::kPalCyclesPerSecond) / VicII::kCyclesPerFrame;

class C64;

// The bus as the processor holds it: a pointer, so the processor's copy stays small. Each
// access takes one cycle of the bus clock, so a chip sees the cycle it is reached in.
struct BusHandle {
  Bus* bus;
  C64* model;
  uint8_t read(uint16_t address) const;
  uint8_t readFree(uint16_t address) const {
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
  // The vector a BRK goes on to: an NMI in its first cycles takes it over.
  uint16_t interruptVector(uint16_t vector) const;
  void onJam(uint8_t opcode, uint16_t pc) const;
};

class C64 final : public MachineModel {
 public:
  explicit C64(Toolkit& toolkit);
  C64(const C64&) = delete;
  C64& operator=(const C64&) = delete;

  // Takes the ROM images, sets the caption, then switches the machine on.
  void load(const RomImages& roms) override;
  // Power on: RAM and colour RAM cleared, then a reset.
  void powerOn();
  // The reset line: every chip reset, keys let go, the processor started at the KERNAL's
  // reset vector; RAM keeps what it holds.
  void reset() override;

  // Runs until `count` more frames have ended, the run ended or halted, or
  // `instructionLimit` instructions in all have run (0: no limit).
  void runFrames(uint64_t count, uint64_t instructionLimit = 0) override;
  // Runs until the run ends; while the processor is halted, waits for window events.
  void cpuloop() override;

  // --- keys ---
  // A key typed (paste, --type): pressed and let go in the matrix at the pace of the
  // KERNAL's scan, after the keys typed before it. False for a code no key gives.
  bool typeKey(const C64Key& key) override { return typer_.type(key); }
  // Types text as a paste does (see keysOfText); returns the characters dropped.
  bool queuesTypedKeys() const override { return true; }
  size_t typeText(const std::string& text) override;
  size_t keysWaiting() const { return typer_.waiting(); }
  size_t typedKeysWaiting() const override { return typer_.waiting(); }
  // A host key held down, and let go: `host` names the host key, so its release lets go of
  // what its press held, whatever the modifiers then. RESTORE holds the NMI line, the reset
  // key resets.
  void holdKey(uint32_t host, const C64Key& key) override;
  void releaseKey(uint32_t host) override;
  void releaseHeldKeys() override;
  KeyboardMatrix& keyboard() { return matrix_; }
  void setRestore(bool held) { lines_.setNmi(InterruptLines::kRestore, held); }

  // --- sound ---
  // While sound is on the SID computes its output and takeAudio hands it over at the host
  // rate (48 kHz, 16-bit mono); off, the chip keeps only what the processor reads back.
  void setSoundOn(bool on) override;
  bool soundOn() const override { return sid_.outputEnabled(); }
  void takeAudio(std::vector<int16_t>& samples) override { takeSound(samples, false); }
  void finishAudio(std::vector<int16_t>& samples) override { takeSound(samples, true); }
  void setSidModel(SidModel model) override { sid_.setModel(model); }
  // --- the control ports ---
  // The joysticks' switches, from the access after now on: what CIA 1's pins read.
  void setJoystickPorts(JoystickState port1, JoystickState port2) override;
  // A port's paddles (port 1 or 2), as the SID's POTX/POTY would read them.
  void setPaddles(int port, PotLines paddles) { ports_.setPaddles(port, paddles); }
  void setPaddlePositions(int port, uint8_t x, uint8_t y) override { setPaddles(port, {x, y}); }
  // What the SID's POTX/POTY read now: the paddles CIA 1's PA6/PA7 switch through (taken at
  // each read of POTX/POTY).
  PotLines potLines() const { return ports_.potLines(cia1_.portAOutput()); }
  // Whether the light pen line (port 1's fire, PB4) is low, and the cycle it last fell at
  // (kNever: not yet). The VIC-II latches the beam there, once a frame.
  bool lightPenLow() const { return lightPenLow_; }
  uint64_t lightPenFellAt() const { return lightPenFellAt_; }

  // --- the run, for the front ends and tests ---
  MachineKind kind() const override { return MachineKind::kC64; }
  RunOutcome outcome() const override { return runStatus_; }
  // Ends the run: runFrames returns and cpuloop ends (the window closed).
  void end() override { runStatus_ = RunOutcome::kEnded; }
  uint64_t frameEnds() const override { return frameEnds_; }
  uint64_t instructions() const override { return instructions_; }
  uint64_t processorCycles() const override { return scheduler_.now; }
  double framesPerSecond() const override { return kFramesPerSecond; }
  // Frames skipped between two presented frames (0 to 3).
  void setSkipLevel(uint8_t level) override { skipLevel_ = level; }
  uint8_t skipLevel() const { return skipLevel_; }
  // Real time: frame ends wait for host time to catch up with the cycles run.
  void setRealTime(bool on) override { realTime_ = on; }
  bool realTime() const { return realTime_; }
  // A headless run's test exit: a store to $D7FF ends the run with the byte stored.
  void enableTestExit() override { testExitEnabled_ = true; }
  std::optional<uint8_t> testExitStatus() const override { return testExitStatus_; }
  void setDrive8(drive::DriveService* drive) override { drive8_ = drive; }
  std::string stateLine() override;
  DebuggerView debuggerView() override;

  // --- snapshots (c64/snapshot.h) ---
  bool canSaveState() const override { return true; }
  bool saveState(std::vector<uint8_t>& bytes, std::string& error) const override;
  bool loadState(std::span<const uint8_t> bytes, std::string& error) override;
  // Every field of the machine's state, in the snapshot's order.
  template <typename Archive>
  void serialize(Archive& a) {
    a(ram_, basic_, kernal_, characters_, cpu_.state, lines_, bus_, cia1_, cia2_, vic_, sid_,
      matrix_);
    a(runStatus_, frameEnds_, instructions_, frameskip_, scheduler_.now, framesSeen_, pollMaskHeld_,
      heldPollMask_, pollLag_, afterEntry_, keysUp_, keysUpAt_);
    a(ports_, lightPenLow_, lightPenFellAt_);  // what is held on the control ports
    if constexpr (requires { a.fail(); }) {
      const Registers6510& r = cpu_.state;
      const bool flagsOk = r.Nflag <= 1 && r.Vflag <= 1 && r.Bflag <= 1 && r.Dflag <= 1 &&
                           r.Iflag <= 1 && r.Zflag <= 1 && r.Cflag <= 1;
      if (!flagsOk || r.PC < 0 || r.PC > 0xFFFF || static_cast<uint8_t>(runStatus_) > 2 ||
          frameskip_ > 3 || heldPollMask_ > 1 || (pollLag_ != 2 && pollLag_ != 3) ||
          !cia1_.runsOnFrom(scheduler_.now, 2 * VicII::kCyclesPerFrame) ||
          !cia2_.runsOnFrom(scheduler_.now, 2 * VicII::kCyclesPerFrame)) {
        a.fail();
      }
    }
  }
  void applyRegisterValues(const RegisterValues& values) override;
  std::array<uint8_t, 0x10000> memoryDump() const override { return ram_; }
  void loadBytes(uint16_t address, std::span<const uint8_t> bytes) override;
  uint16_t programCounter() const override { return static_cast<uint16_t>(cpu_.state.PC); }
  uint16_t screenAddress() const override { return static_cast<uint16_t>(ram_[0x0288] << 8); }
  const std::string& caption() const { return caption_; }
  Registers6510& registers() { return cpu_.state; }
  const Registers6510& registers() const { return cpu_.state; }
  std::array<uint8_t, kRamSize>& ram() { return ram_; }
  const std::array<uint8_t, kRamSize>& ram() const { return ram_; }
  Toolkit& toolkit() { return toolkit_; }

  // --- state, for the front ends and tests ---
  Bus& bus() { return bus_; }
  VicII& vic() { return vic_; }
  const VicII& vic() const { return vic_; }
  Cia& cia1() { return cia1_; }
  Cia& cia2() { return cia2_; }
  Sid& sid() { return sid_; }
  InterruptLines& interruptLines() { return lines_; }
  // Which CIAs the machine has: the 6526 (at power-on) or the later 6526A, whose interrupt
  // comes a cycle sooner. Kept over resets.
  void setCiaModel(Cia::Model model) {
    cia1_.setModel(model);
    cia2_.setModel(model);
  }
  Cia::Model ciaModel() const { return cia1_.model(); }
  uint64_t cycle() const { return scheduler_.now; }
  // The processor's view of the 64 KB, I/O cells as the RAM beneath.
  std::array<uint8_t, kRamSize> processorView() const override;

  // A jump onto the KERNAL's LOAD or SAVE entry: drive 8 serves it as in the designed
  // machine, while the KERNAL is banked in. Returns where the processor goes on.
  [[gnu::cold, gnu::noinline]] uint16_t serveKernalEntry(uint16_t target, uint16_t pc);
  [[gnu::noinline]] bool nmiTakesOverEntry(uint64_t start);

  // The bus as the threaded run loop's processor holds it (c64/hardware_run_loop.cpp).
  struct LoopBus;
  // A jam: the run halts with a report.
  [[gnu::cold, gnu::noinline]] void haltOnJam(uint8_t opcode, uint16_t pc);

 private:
  // The sound since the last call; `finish`: and what the resampler holds back.
  void takeSound(std::vector<int16_t>& out, bool finish);
  class KernalHost;
  void resetChips();
  [[gnu::noinline]] void showPendingReport();
  // The cycles of an interrupt sequence in which an NMI edge still takes it over.
  static constexpr uint64_t kNmiTakeoverCycles = 3;
  [[gnu::noinline]] bool serviceInterrupts(bool irqMasked, uint64_t pollAt);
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
  void endFrame();
  void presentFrame();
  void paceToHostTime();
  bool keyboardBufferHasRoom() const;

  static uint8_t readVic(void* model, uint16_t address);
  static uint8_t readOpenIo(void* model, uint16_t address);
  [[gnu::cold, gnu::noinline]] ChipRead readPastDue(uint16_t address, uint32_t access,
                                                    int64_t left);

 public:
  // A read at the bus clock at or after an event: the processor waits while the video chip
  // holds BA low, the clock moving on by the cycles lost (counted in stalled_).
  [[gnu::cold, gnu::noinline]] void waitForBus();
  uint64_t nextEventCycle() const { return scheduler_.next(); }

 private:
  static void writeVic(void* model, uint16_t address, uint8_t value);
  static void writeVideoMemory(void* model, uint16_t address, uint8_t value);
  void watchVideoMemory();
  static uint8_t readSid(void* model, uint16_t address);
  static void writeSid(void* model, uint16_t address, uint8_t value);
  // A read of either CIA: the chip at its cycle, then the events it may have moved.
  template <Cia C64::*chip>
  static uint8_t readCia(void* model, uint16_t address) {
    auto& self = *static_cast<C64*>(model);
    const uint8_t value = (self.*chip).read(static_cast<uint16_t>(address & 0xFF), self.bus_.clock);
    self.scheduler_.refresh();
    return value;
  }
  static void writeCia1(void* model, uint16_t address, uint8_t value);
  static void writeCia2(void* model, uint16_t address, uint8_t value);
  static uint8_t keyboardLines(void* model, int port, uint8_t outputA, uint8_t outputB);

  [[gnu::cold, gnu::noinline]] void raiseReport(std::string text);
  void testExit(uint8_t value);

  Toolkit& toolkit_;
  std::array<uint8_t, kRamSize> ram_{};
  std::array<uint64_t, 4> videoPages_{};  // the pages whose stores wait for the video chip
  std::array<uint8_t, kRomSize> basic_{};
  std::array<uint8_t, kRomSize> kernal_{};
  std::array<uint8_t, kCharacterRomSize> characters_{};
  InterruptLines lines_;
  Bus bus_;
  Cia cia1_;
  Cia cia2_;
  VicII vic_;
  uint64_t stalled_ = 0;  // cycles the processor waited for the bus in the instruction under way
  Sid sid_;
  std::unique_ptr<SoundResampler> resampler_;
  KeyboardMatrix matrix_;
  ControlPorts ports_;
  bool lightPenLow_ = false;
  uint64_t lightPenFellAt_ = kNever;
  // Follows the light pen line after anything that moves it: the joysticks, the keys, CIA 1.
  void followLightPen(uint64_t cycle);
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
  // The frame through the palette, as last presented.
  std::array<int32_t, Frame::kWidth * Frame::kHeight> framePixels_{};
  Scheduler scheduler_;
  uint64_t framesSeen_ = 0;  // the VIC-II's frames whose ends have been handled
  Exact6510<BusHandle> cpu_;
  // The processor polls the interrupt lines in the cycle before an instruction's last, so
  // a line must be there `pollLag` cycles before the next instruction starts: 2, but 3
  // after a taken branch that stays on its page, which polls before its third cycle.
  static constexpr uint64_t pollLag(bool branch, int32_t cycles) {
    return branch && cycles == 3 ? 3 : 2;
  }
  uint64_t pollLag_ = 2;
  bool afterEntry_ = false;  // an interrupt entry has just been made: one instruction first
  RunOutcome runStatus_ = RunOutcome::kRunning;
  uint64_t frameEnds_ = 0;
  uint64_t instructions_ = 0;
  uint8_t skipLevel_ = 3;
  uint8_t frameskip_ = 0;  // frames still to skip before the next presented one
  bool realTime_ = false;
  Pacer pacer_;
  bool testExitEnabled_ = false;
  std::optional<uint8_t> testExitStatus_;
  std::optional<std::string> pendingReport_;  // raised inside an instruction, not shown yet
  drive::DriveService* drive8_ = nullptr;
  std::string caption_;
  std::array<uint8_t, kRamSize> debuggerMemory_{};  // the processor's view, for the panel
  // What the threaded loop's interrupt poll knows of the instruction run last: whether it
  // was CLI, SEI or PLP, which leave the poll the I flag from before them, and that flag.
  bool pollMaskHeld_ = false;
  uint8_t heldPollMask_ = 0;
  // The cycle after which the threaded loop next looks between instructions: the next event,
  // or at once while an interrupt line asks (see loopCyclesFrom).
  uint64_t loopDue_ = 0;
  uint64_t limitDue_ = kNever;  // the cycle by which the instruction limit may be reached
  // Whether I masked the IRQ line when the loop last looked (or after a CLI, PLP or RTI):
  // a held line it masks need not end the stretch.
  bool loopIrqMasked_ = false;
};

}  // namespace tamo::c64
