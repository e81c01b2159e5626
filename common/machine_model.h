#pragma once

// The one face both machines show the front ends: the window and the headless runner choose
// a model once and then drive it through this, never asking which one it is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/joystick.h"
#include "common/key_map.h"
#include "common/rom_images.h"
#include "common/sid_model.h"

namespace tamo {

namespace drive {
class DriveService;
}

// Which machine runs: the machine as designed (flat memory, one interrupt a frame, keys into
// the KERNAL's buffer), or the C64 hardware model (banked memory, CIAs, VIC-II, keyboard
// matrix, the exact processor).
enum class MachineKind : uint8_t { kDesigned, kC64 };

// How a run stands once runFrames returns.
enum class RunOutcome : uint8_t {
  kRunning,  // it can go on
  kEnded,    // for good: the window closed, the test exit
  kHalted,   // on an opcode it cannot run, until a reset
};

// The registers and counters a command line may set before a run; each only when named.
struct RegisterValues {
  std::optional<uint16_t> pc;
  std::optional<uint8_t> a, x, y, sp, p, line;
  std::optional<uint64_t> cycles, frames;
};

// What the debugger panel shows: registers, flags (0 or 1 each), the packed status, the
// raster line, and memory as the processor reads it (valid until the next call).
struct DebuggerView {
  uint8_t a = 0, x = 0, y = 0, sp = 0;
  uint8_t n = 0, z = 0, c = 0, i = 0, d = 0, v = 0, b = 0;
  uint8_t status = 0;
  int32_t pc = 0;
  uint8_t rasterLine = 0;
  std::span<const uint8_t> memory;
};

class MachineModel {
 public:
  virtual ~MachineModel() = default;

  virtual MachineKind kind() const = 0;

  // --- start-up and the run ---
  // First stage of start-up: takes the ROM images and switches the machine on.
  virtual void load(const RomImages& roms) = 0;
  // Second stage, just before the run (the designed machine points its processor at the
  // reset code and fixes its settings then).
  virtual void start() {}
  // Runs until the run ends for good; while halted, waits for window events.
  virtual void cpuloop() = 0;
  // Runs until `count` more frames have ended, the run ended or halted, or
  // `instructionLimit` instructions in all have run (0: no limit).
  virtual void runFrames(uint64_t count, uint64_t instructionLimit = 0) = 0;
  // Ends the run (the window closes, or switches models): runFrames and cpuloop return.
  virtual void end() = 0;
  virtual RunOutcome outcome() const = 0;
  virtual uint64_t frameEnds() const = 0;
  virtual uint64_t instructions() const = 0;
  // The processor's cycles since the start (--limit-cycles), and the frames of a second.
  virtual uint64_t processorCycles() const = 0;
  virtual double framesPerSecond() const = 0;
  // A run nobody watches (headless) ends when the machine's time stands still (instructions
  // that take no time in a loop); timeStoodStill says it did.
  virtual void setUnwatched(bool on) { (void)on; }
  virtual bool timeStoodStill() const { return false; }
  // Keys given to typeKey and not typed yet (a machine that queues them).
  virtual size_t typedKeysWaiting() const { return 0; }
  // The byte a store to the test exit ended the run with, once enabled.
  virtual void enableTestExit() = 0;
  virtual std::optional<uint8_t> testExitStatus() const = 0;

  // --- settings ---
  virtual void setSkipLevel(uint8_t level) = 0;
  virtual void setRealTime(bool on) = 0;
  virtual void setDrive8(drive::DriveService* drive) = 0;

  // --- keys ---
  // A host key held down, and let go: `host` names the host key.
  virtual void holdKey(uint32_t host, const C64Key& key) = 0;
  virtual void releaseKey(uint32_t host) = 0;
  virtual void releaseHeldKeys() = 0;
  // A key typed (--type): after the keys typed before it. False for a key it cannot type.
  virtual bool typeKey(const C64Key& key) = 0;
  // Whether typed keys may all be given at once (the machine types them at its own pace);
  // otherwise the front end gives one per frame end.
  virtual bool queuesTypedKeys() const = 0;
  // Text as a paste types it; returns the characters dropped.
  virtual size_t typeText(const std::string& text) = 0;
  // The reset key.
  virtual void reset() = 0;

  // --- state and outputs ---
  // "PC=0400 A=00 X=00 Y=00 SP=FD P=24 CYCLES=0 LINE=0 FRAMES=0", as --dump-state prints it.
  virtual std::string stateLine() = 0;
  virtual void applyRegisterValues(const RegisterValues& values) = 0;
  // The 64 KB as --dump-memory writes them (the hardware model: the RAM beneath ROM and I/O).
  virtual std::array<uint8_t, 0x10000> memoryDump() const = 0;
  // The 64 KB as the processor reads them now (disassembly, the text screen).
  virtual std::array<uint8_t, 0x10000> processorView() const = 0;
  // Bytes copied into memory from `address` upward before a run (--load).
  virtual void loadBytes(uint16_t address, std::span<const uint8_t> bytes) = 0;
  virtual uint16_t programCounter() const = 0;
  virtual DebuggerView debuggerView() = 0;
  // Where the screen's text starts (for --print-screen and autostart).
  virtual uint16_t screenAddress() const = 0;

  // --- sound: the samples (48,000 a second, mono) produced since the last call, appended to
  // `samples`. A machine without a sound chip produces none.
  static constexpr int kAudioRate = 48000;
  virtual void takeAudio(std::vector<int16_t>& samples) { (void)samples; }
  // Whether sound is made at all: off, takeAudio gives none and the chip costs little (a
  // chip read back by the processor still is). Off when the machine starts.
  virtual void setSoundOn(bool on) { (void)on; }
  virtual bool soundOn() const { return false; }
  // The sound chip's model, for a machine that has one.
  virtual void setSidModel(SidModel model) { (void)model; }
  // The end of a run: what the resampler still holds back joins `samples`.
  virtual void finishAudio(std::vector<int16_t>& samples) { (void)samples; }

  // --- joysticks: the two ports' states (JoystickState); a machine without ports ignores them.
  virtual void setJoystickPorts(JoystickState port1, JoystickState port2) {
    (void)port1;
    (void)port2;
  }
  // The pair of paddles on `port` (1 or 2): what POTX and POTY read, 255 for none plugged in.
  virtual void setPaddlePositions(int port, uint8_t x, uint8_t y) {
    (void)port;
    (void)x;
    (void)y;
  }

  // --- snapshots of the whole machine state ---
  virtual bool canSaveState() const { return false; }
  // The snapshot as bytes; false with `error` set when the model keeps none.
  virtual bool saveState(std::vector<uint8_t>& bytes, std::string& error) const {
    (void)bytes;
    error = "this machine keeps no snapshots";
    return false;
  }
  // Takes a snapshot; refused with `error` (the machine left as it was) when damaged,
  // truncated or not one of this model's.
  virtual bool loadState(std::span<const uint8_t> bytes, std::string& error) {
    (void)bytes;
    error = "this machine keeps no snapshots";
    return false;
  }
};

}  // namespace tamo
