#pragma once

// The 6526 Complex Interface Adapter: two 8-bit ports with direction registers, two 16-bit
// interval timers, the time-of-day clock, the serial port and the interrupt control
// register. The C64 has two: CIA 1 drives the processor's IRQ line and reads the keyboard,
// CIA 2 drives NMI and selects the video bank.
//
// The chip works cycle by cycle as the 6526 does, its timers behind the same pipeline of
// latches (a start, stop, force load or input switch takes hold a cycle or two after its
// write), but it is only run when touched: an access first runs it through every cycle
// before the access, and while nothing is in flight it skips whole stretches of counting
// at once. The machine asks nextEvent() for the first cycle at which the interrupt line
// can change.

#include <array>
#include <cstdint>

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
  // cycles of the 985,248 Hz clock; pulse k comes in the first cycle c with
  // c * 50 / 985,248 >= k, so a second of cycles holds 50 pulses with no drift.
  static constexpr uint64_t kTodPulsesPerSecond = 50;
  static constexpr uint64_t kCyclesPerSecond = 985'248;

  // The original 6526 raises its interrupt output a cycle after the flag that causes it;
  // the later 6526A (in some C64s) in the same cycle.
  enum class Model : uint8_t { k6526, k6526A };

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
  void setModel(Model model) { model_ = model; }
  Model model() const { return model_; }
  // The reset line, at cycle `now`: ports inputs, timers stopped at $FFFF, interrupts
  // masked, the clock stopped at 1:00:00.0 until its tenths are written.
  void reset(uint64_t now);
  // --- the chip contract (c64/chip.h): `reg` is the offset in the chip's page ---
  void reset() { reset(0); }

  // `reg` is taken modulo 16: the chip repeats over its slot. Each access first runs the
  // chip through the cycles before `cycle`, then takes place in that cycle.
  uint8_t read(uint16_t reg, uint64_t cycle);
  void write(uint16_t reg, uint8_t value, uint64_t cycle);

  // Runs the chip through every cycle before `cycle`.
  void catchUp(uint64_t cycle);
  // The first cycle from which the interrupt line may read differently, or kNever.
  uint64_t nextEvent() const;
  // Whether a loaded state can run on from cycle `now`: the chip at most `maxLag` cycles
  // behind it (the machine catches its chips up at every frame end) and a few ahead, the
  // next mains pulse within one pulse; else catching up could take without end.
  bool runsOnFrom(uint64_t now, uint64_t maxLag) const;

  // The port pins as the chip drives them: an input pin floats high. A timer told to
  // drives PB6 (A) or PB7 (B) whatever the direction register says.
  uint8_t portAOutput() const { return pra_ | static_cast<uint8_t>(~ddra_); }
  uint8_t portBOutput() const;
  bool interruptHeld() const { return interruptOut_; }
  uint8_t interruptMask() const { return mask_; }

  // The snapshot's fields (c64/snapshot.h), for saving and loading alike. The model is a
  // setting of the machine, not state: a snapshot keeps the chips the machine has.
  template <typename Archive>
  void serialize(Archive& a) {
    a(pra_, prb_, ddra_, ddrb_, timerA_, timerB_, tod_, sdr_, serialUnderflowsLeft_,
      serialByteWaiting_, alarmMatched_, icr_, mask_, flaggedBefore_, interruptOut_, syncedAt_);
  }

 private:
  // A timer's pipeline, one bit per stage; each cycle moves the stages on by one.
  static constexpr uint8_t kCountDue1 = 0x01;    // counted one cycle ago: checks the underflow
  static constexpr uint8_t kCountDue2 = 0x02;    // counted two cycles ago: decrements
  static constexpr uint8_t kLoadDue = 0x04;      // a force load written: loads next cycle
  static constexpr uint8_t kHoldCount = 0x08;    // loaded last cycle: loads again, no count
  static constexpr uint8_t kOneShotWas = 0x10;   // the one-shot bit as it was last cycle
  static constexpr uint8_t kLoadWritten = 0x20;  // a force load written this cycle

  struct Timer {
    uint16_t counter = 0xFFFF;
    uint16_t latch = 0xFFFF;
    uint8_t control = 0;
    uint8_t pipe = 0;
    bool toggleHigh = false;  // the toggle flip-flop: set by a start, flipped by underflows
    bool pulseHigh = false;   // high in the cycle after an underflow
    bool started() const { return (control & kStart) != 0; }
    template <typename Archive>
    void serialize(Archive& a) {
      a(counter, latch, control, pipe, toggleHigh, pulseHigh);
    }
    // One cycle, counting if `input`; returns whether the timer underflowed.
    bool tick(bool input);
    // Whether nothing is in flight: the pipeline holds `input` in both count stages.
    bool pipeSettled(bool input) const {
      const uint8_t counting = input ? kCountDue1 | kCountDue2 : 0;
      const uint8_t oneShot = (control & kOneShot) != 0 ? kOneShotWas : 0;
      return pipe == (counting | oneShot);
    }
    bool settled(bool input) const { return pipeSettled(input) && !pulseHigh; }
    // Cycles from now until the one that underflows, counting every cycle.
    uint64_t cyclesToUnderflow() const { return counter == 0 ? 0 : counter - 1u; }
  };

  // The time-of-day clock, in BCD: tenths, seconds, minutes, hours (1-12, bit 7 PM).
  using TodTime = std::array<uint8_t, 4>;
  struct TimeOfDay {
    TodTime time{0, 0, 0, 0x01};
    TodTime alarm{0, 0, 0, 0};
    TodTime latch{};
    bool latched = false;    // hours read: the four registers hold until tenths are read
    bool running = false;    // stopped by a write to hours, started by a write to tenths
    uint8_t pulses = 0;      // pulses into the current tenth
    uint64_t nextPulse = 0;  // the cycle of the next mains pulse
    uint64_t pulseCount = 0;
    // One tenth of a second on.
    void tick();
    template <typename Archive>
    void serialize(Archive& a) {
      a(time, alarm, latch, latched, running, pulses, nextPulse, pulseCount);
    }
  };

  bool timerAInput() const;
  bool timerBInput(bool underflowA) const;
  void tick();
  uint64_t quietCycles(uint64_t limit) const;
  void skip(uint64_t cycles);
  void updateInterrupt();
  void flag(uint8_t source) { icr_ |= source; }
  uint8_t readPort(int port) const;
  void writeControl(Timer& timer, uint8_t value);
  bool serialSends() const { return (timerA_.control & kSerialOutput) != 0; }
  void writeSerial(uint8_t value);
  void shiftSerial();
  uint8_t todPulsesPerTenth() const;
  void pulseTod();
  uint64_t pulseCycle(uint64_t pulse) const;
  uint8_t readTod(int index);
  void writeTod(int index, uint8_t value);
  void checkAlarm();
  void setLine(bool held, uint64_t from);

  InterruptLines& lines_;
  uint8_t source_;
  Line line_;
  Model model_ = Model::k6526;
  PortInputs inputs_;

  uint8_t pra_ = 0, prb_ = 0, ddra_ = 0, ddrb_ = 0;
  Timer timerA_, timerB_;
  TimeOfDay tod_;
  uint8_t sdr_ = 0;
  // Sending: the timer A underflows left until the byte in the shift register is out (two
  // a bit: CNT falls and rises), and whether a byte written since waits to follow it.
  uint8_t serialUnderflowsLeft_ = 0;
  bool serialByteWaiting_ = false;
  bool alarmMatched_ = false;   // the time equals the alarm: the flag is set on the match only
  uint8_t icr_ = 0;             // interrupt flags that occurred
  uint8_t mask_ = 0;            // sources that raise the line
  bool flaggedBefore_ = false;  // a masked flag stood at the end of the last cycle
  bool interruptOut_ = false;   // the interrupt bit (ICR bit 7) and the line
  uint64_t syncedAt_ = 0;       // the next cycle to run
};

}  // namespace tamo::c64
