#pragma once

// The 6526 Complex Interface Adapter: two 8-bit ports with direction registers, two 16-bit
// interval timers, the time-of-day clock, the serial port and the interrupt control
// register. The C64 has two: CIA 1 drives the processor's IRQ line and reads the keyboard,
// CIA 2 drives NMI and selects the video bank.
//
// The chip is told the time when it is touched: registers are brought up to the given
// cycle on every access, and the machine asks for the next cycle at which the interrupt
// line can rise, so nothing ticks the chip cycle by cycle.

#include <array>
#include <cstdint>
#include <limits>

#include "c64/chip.h"
#include "c64/interrupt_lines.h"

namespace tamo::c64 {

class Cia {
 public:
  // Register numbers, as the datasheet names them.
  enum Register : uint8_t {
    kPra = 0x0,
    kPrb = 0x1,
    kDdra = 0x2,
    kDdrb = 0x3,
    kTaLo = 0x4,
    kTaHi = 0x5,
    kTbLo = 0x6,
    kTbHi = 0x7,
    kTod10ths = 0x8,
    kTodSec = 0x9,
    kTodMin = 0xA,
    kTodHr = 0xB,
    kSdr = 0xC,
    kIcr = 0xD,
    kCra = 0xE,
    kCrb = 0xF,
  };
  // Interrupt sources in the interrupt control register.
  static constexpr uint8_t kTimerAInterrupt = 0x01;
  static constexpr uint8_t kTimerBInterrupt = 0x02;
  static constexpr uint8_t kAlarmInterrupt = 0x04;
  static constexpr uint8_t kSerialInterrupt = 0x08;
  static constexpr uint8_t kInterruptSet = 0x80;
  // Control register bits.
  static constexpr uint8_t kStart = 0x01;
  static constexpr uint8_t kPortBOutput = 0x02;  // the underflows show on PB6 (A) or PB7 (B)
  static constexpr uint8_t kToggle = 0x04;       // toggling that pin, else pulsing it
  static constexpr uint8_t kOneShot = 0x08;
  static constexpr uint8_t kForceLoad = 0x10;
  static constexpr uint8_t kSerialOutput = 0x40;    // control A: the serial port sends
  static constexpr uint8_t kTodFiftyHertz = 0x80;   // control A: the TOD pin has 50 Hz
  static constexpr uint8_t kTodWritesAlarm = 0x80;  // control B: TOD writes set the alarm

  // The mains pulses at the TOD pin of a PAL machine: 50 a second, one every 19,704.96
  // cycles of the 985,248 Hz clock. They are counted exactly as cycle * 50 / 985,248 since
  // power-on, so a second of cycles holds 50 pulses with no drift.
  static constexpr uint64_t kTodPulsesPerSecond = 50;
  static constexpr uint64_t kCyclesPerSecond = 985'248;

  // What drives the port pins from outside, given what the ports drive: 0 bits pull a pin
  // low. Without one, nothing outside pulls.
  struct PortInputs {
    uint8_t (*read)(void* context, int port, uint8_t outputA, uint8_t outputB) = nullptr;
    void* context = nullptr;
  };

  enum class Line : uint8_t { kIrq, kNmi };
  Cia(InterruptLines& lines, uint8_t source, Line line)
      : lines_(lines), source_(source), line_(line) {}

  void setPortInputs(PortInputs inputs) { inputs_ = inputs; }
  // The state after a reset: ports inputs, timers stopped at $FFFF, interrupts masked.
  void reset(uint64_t now);

  // `reg` is taken modulo 16: the chip repeats over its slot. Reading the interrupt
  // control register clears it and releases the interrupt line.
  uint8_t read(uint16_t reg, uint64_t now);
  void write(uint16_t reg, uint8_t value, uint64_t now);

  // Counts the timers and the clock up to `now`, setting interrupt flags on the way.
  void advance(uint64_t now);
  // The earliest cycle at which the interrupt line may rise, or kNever: the cycle after
  // the next underflow that would raise it (a timer's, or the one that ends a byte sent
  // from the serial port) or, while the alarm can interrupt, after the clock's next tenth;
  // or a timer's start or stop taking hold.
  uint64_t nextInterrupt() const;

  // --- the chip contract (c64/chip.h): `reg` is the offset in the chip's page ---
  void reset() { reset(0); }
  void catchUp(uint64_t cycle) { advance(cycle); }
  // Only an underflow whose interrupt is enabled wakes the machine.
  uint64_t nextEvent() const { return nextInterrupt(); }

  // The snapshot's fields (c64/snapshot.h), for saving and loading alike.
  template <typename Archive>
  void serialize(Archive& a) {
    a(pra_, prb_, ddra_, ddrb_, timerA_, timerB_, tod_, sdr_, serialUnderflowsLeft_,
      serialByteWaiting_, icr_, freshFlags_, mask_, syncedAt_);
  }

  // The port pins as the chip drives them: an input pin floats high. A timer told to
  // drives PB6 (A) or PB7 (B) whatever the direction register says.
  uint8_t portAOutput() const { return pra_ | static_cast<uint8_t>(~ddra_); }
  uint8_t portBOutput() const;
  bool interruptHeld() const { return (icr_ & ~freshFlags_ & mask_) != 0; }
  uint8_t interruptMask() const { return mask_; }

 private:
  struct Timer {
    uint16_t counter = 0xFFFF;
    uint16_t latch = 0xFFFF;
    uint8_t control = 0;
    // Whether the timer counts: it follows the start bit in `control` two cycles after
    // the write that changed it, at `countingFollowsAt` (kNever: nothing pending).
    bool counting = false;
    uint64_t countingFollowsAt = kNever;
    // Its output pin: toggling, high from the start and flipped at each underflow; pulsing,
    // high in the cycle of an underflow only.
    bool toggleHigh = false;
    bool underflowedNow = false;
    bool started() const { return (control & kStart) != 0; }
    template <typename Archive>
    void serialize(Archive& a) {
      a(counter, latch, control, counting, countingFollowsAt, toggleHigh, underflowedNow);
    }
    // Runs `steps` counting steps: the count goes latch, ..., 1, 0 and underflows on the
    // step after 0, reloading the latch, so a period is latch + 1 steps. Returns the number
    // of underflows; a one-shot timer stops at its first.
    uint64_t count(uint64_t steps);
    // Steps until the n-th underflow from now (n >= 1), while running continuously.
    uint64_t stepsToUnderflow(uint64_t n) const;
  };

  // The time-of-day clock, in BCD: tenths, seconds, minutes, hours (1-12, bit 7 PM).
  using TodTime = std::array<uint8_t, 4>;
  struct TimeOfDay {
    TodTime time{0, 0, 0, 0x01};
    TodTime alarm{0, 0, 0, 0};
    TodTime latch{};
    bool latched = false;  // hours read: the four registers hold until tenths are read
    bool running = true;   // stopped by a write to hours, started by a write to tenths
    uint8_t pulses = 0;    // pulses into the current tenth
    uint64_t pulsesSeen = 0;
    // One tenth of a second on; returns whether the time then matches the alarm.
    bool tick();
    template <typename Archive>
    void serialize(Archive& a) {
      a(time, alarm, latch, latched, running, pulses, pulsesSeen);
    }
  };

  bool timerACountsCycles() const;
  bool timerBCountsCycles() const;
  bool timerBCountsTimerA() const;
  uint8_t readPort(int port) const;
  void countTo(uint64_t now);
  void countSpan(uint64_t now);
  void writeControl(Timer& timer, uint8_t value, uint64_t now);
  bool serialSends() const { return (timerA_.control & kSerialOutput) != 0; }
  void writeSerial(uint8_t value);
  void shiftSerial(uint64_t underflowsA);
  uint8_t todPulsesPerTenth() const;
  void advanceTod(uint64_t now);
  uint8_t readTod(int index);
  void writeTod(int index, uint8_t value);
  void updateLine();

  InterruptLines& lines_;
  uint8_t source_;
  Line line_;
  PortInputs inputs_;

  uint8_t pra_ = 0, prb_ = 0, ddra_ = 0, ddrb_ = 0;
  Timer timerA_, timerB_;
  TimeOfDay tod_;
  uint8_t sdr_ = 0;
  // Sending: the timer A underflows left until the byte in the shift register is out (two
  // a bit: CNT falls and rises), and whether a byte written since waits to follow it.
  uint8_t serialUnderflowsLeft_ = 0;
  bool serialByteWaiting_ = false;
  uint8_t icr_ = 0;         // interrupt flags that occurred
  uint8_t freshFlags_ = 0;  // those set in the cycle the chip stands at: not on the line yet
  uint8_t mask_ = 0;        // sources that raise the line
  uint64_t syncedAt_ = 0;
};

}  // namespace tamo::c64
