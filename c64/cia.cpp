#include "c64/cia.h"

#include <algorithm>
#include <utility>

namespace tamo::c64 {
namespace {

constexpr uint8_t kTimerBModeMask = 0x60;
constexpr uint8_t kTimerBCountsCycles = 0x00;
constexpr uint8_t kTimerBCountsTimerA = 0x40;
constexpr uint8_t kTimerACountsCnt = 0x20;
constexpr uint8_t kInterruptSources = 0x1F;
// The bits each clock register keeps: tenths, seconds, minutes, hours with PM in bit 7.
constexpr uint8_t kTodBits[4] = {0x0F, 0x7F, 0x7F, 0x9F};
constexpr uint8_t kPm = 0x80;
constexpr uint8_t kUnderflowsPerByte = 16;
// A start or stop written to a control register takes hold two cycles later: a timer
// started by a write in cycle t keeps its count in cycles t + 1 and t + 2 and shows one
// less from t + 3, and one stopped so counts on for two cycles. (The chip passes its count
// signal through a pipeline of latches clocked by the processor's clock.)
constexpr uint64_t kCountDelay = 2;

// One step of a BCD counter: the units digit counts 0-9 into the tens digit (of the bits
// `tensMask` keeps); after `last` the counter goes to 0 and carries.
bool stepBcd(uint8_t& value, uint8_t last, uint8_t tensMask) {
  if (value == last) {
    value = 0;
    return true;
  }
  if ((value & 0x0F) == 9) {
    value = static_cast<uint8_t>((((value >> 4) + 1) & tensMask) << 4);
  } else {
    value = static_cast<uint8_t>((value & 0xF0) | ((value + 1) & 0x0F));
  }
  return false;
}

}  // namespace

// The hours run 12, 1, ..., 11 and turn to PM (or back to AM) as they reach 12.
bool Cia::TimeOfDay::tick() {
  if (stepBcd(time[0], 0x09, 0) && stepBcd(time[1], 0x59, 7) && stepBcd(time[2], 0x59, 7)) {
    uint8_t hours = time[3] & 0x1F;
    uint8_t pm = time[3] & kPm;
    if (hours == 0x12) {
      hours = 0x01;
    } else {
      stepBcd(hours, 0xFF, 1);
      if (hours == 0x12) pm ^= kPm;
    }
    time[3] = hours | pm;
  }
  return time == alarm;
}

uint64_t Cia::Timer::count(uint64_t steps) {
  if (steps <= counter) {
    counter = static_cast<uint16_t>(counter - steps);
    return 0;
  }
  steps -= uint64_t{counter} + 1;
  counter = latch;
  if ((control & kOneShot) != 0) {
    control &= ~kStart;
    counting = false;
    countingFollowsAt = kNever;
    return 1;
  }
  const uint64_t period = uint64_t{latch} + 1;
  counter = static_cast<uint16_t>(latch - steps % period);
  return 1 + steps / period;
}

uint64_t Cia::Timer::stepsToUnderflow(uint64_t n) const {
  return uint64_t{counter} + 1 + (n - 1) * (uint64_t{latch} + 1);
}

void Cia::reset(uint64_t now) {
  pra_ = prb_ = ddra_ = ddrb_ = 0;
  timerA_ = Timer();
  timerB_ = Timer();
  tod_ = TimeOfDay();
  tod_.pulsesSeen = now * kTodPulsesPerSecond / kCyclesPerSecond;
  sdr_ = 0;
  serialUnderflowsLeft_ = 0;
  serialByteWaiting_ = false;
  icr_ = 0;
  freshFlags_ = 0;
  mask_ = 0;
  syncedAt_ = now;
  updateLine();
}

bool Cia::timerACountsCycles() const {
  return timerA_.counting && (timerA_.control & kTimerACountsCnt) == 0;
}
bool Cia::timerBCountsCycles() const {
  return timerB_.counting && (timerB_.control & kTimerBModeMask) == kTimerBCountsCycles;
}
// With the CNT pin never driven, "timer A underflows while CNT is high" counts every one.
bool Cia::timerBCountsTimerA() const {
  return timerB_.counting && (timerB_.control & kTimerBModeMask) >= kTimerBCountsTimerA;
}

void Cia::advance(uint64_t now) {
  for (;;) {
    const uint64_t follows = std::min(timerA_.countingFollowsAt, timerB_.countingFollowsAt);
    if (follows > now) break;
    countTo(follows);
    for (Timer* timer : {&timerA_, &timerB_}) {
      if (timer->countingFollowsAt != follows) continue;
      timer->counting = timer->started();
      timer->countingFollowsAt = kNever;
    }
  }
  countTo(now);
}

// A flag set in the cycle the chip is brought to raises the line only from the next one:
// the chip latches its interrupt output, so a read of the register in the very cycle of
// an underflow takes the flag, and that interrupt never comes.
void Cia::countTo(uint64_t now) {
  if (now <= syncedAt_) return;
  countSpan(now - 1);
  freshFlags_ = 0;
  const uint8_t before = icr_;
  countSpan(now);
  freshFlags_ = icr_ & ~before;
  updateLine();
}

void Cia::countSpan(uint64_t now) {
  if (now <= syncedAt_) return;
  const uint64_t steps = now - syncedAt_;
  syncedAt_ = now;
  const uint64_t underflowsA = timerACountsCycles() ? timerA_.count(steps) : 0;
  uint64_t underflowsB = 0;
  if (timerBCountsCycles()) {
    underflowsB = timerB_.count(steps);
  } else if (timerBCountsTimerA() && underflowsA != 0) {
    underflowsB = timerB_.count(underflowsA);
  }
  for (auto [timer, underflows] : {std::pair{&timerA_, underflowsA}, {&timerB_, underflowsB}}) {
    timer->toggleHigh ^= (underflows & 1) != 0;
    timer->underflowedNow = underflows != 0;  // right for the span of the last cycle
  }
  if (underflowsA != 0) {
    icr_ |= kTimerAInterrupt;
    shiftSerial(underflowsA);
  }
  if (underflowsB != 0) icr_ |= kTimerBInterrupt;
  advanceTod(now);
}

// A byte written while the port sends goes into the shift register at once when it is
// idle, else waits for the byte in it to go out.
void Cia::writeSerial(uint8_t value) {
  sdr_ = value;
  if (!serialSends()) return;  // receiving: nothing drives CNT on the machine, so no bits come
  if (serialUnderflowsLeft_ == 0) {
    serialUnderflowsLeft_ = kUnderflowsPerByte;
  } else {
    serialByteWaiting_ = true;
  }
}

// Each byte sent flags the serial interrupt as its last bit goes out.
void Cia::shiftSerial(uint64_t underflowsA) {
  while (serialUnderflowsLeft_ != 0 && underflowsA != 0) {
    if (underflowsA < serialUnderflowsLeft_) {
      serialUnderflowsLeft_ = static_cast<uint8_t>(serialUnderflowsLeft_ - underflowsA);
      return;
    }
    underflowsA -= serialUnderflowsLeft_;
    icr_ |= kSerialInterrupt;
    serialUnderflowsLeft_ = serialByteWaiting_ ? kUnderflowsPerByte : 0;
    serialByteWaiting_ = false;
  }
}

// CRA bit 7 tells the chip its pin has 50 Hz (5 pulses a tenth) rather than 60 Hz (6).
uint8_t Cia::todPulsesPerTenth() const {
  return (timerA_.control & kTodFiftyHertz) != 0 ? 5 : 6;
}

// The pulses reach the pin whether the clock runs or not; a stopped clock lets them pass.
void Cia::advanceTod(uint64_t now) {
  const uint64_t seen = now * kTodPulsesPerSecond / kCyclesPerSecond;
  uint64_t pulses = seen - tod_.pulsesSeen;
  tod_.pulsesSeen = seen;
  if (!tod_.running || pulses == 0) return;
  pulses += tod_.pulses;
  const uint8_t perTenth = todPulsesPerTenth();
  for (; pulses >= perTenth; pulses -= perTenth) {
    if (tod_.tick()) icr_ |= kAlarmInterrupt;
  }
  tod_.pulses = static_cast<uint8_t>(pulses);
}

uint8_t Cia::readTod(int index) {
  if (index == 3 && !tod_.latched) {
    tod_.latch = tod_.time;
    tod_.latched = true;
  }
  const uint8_t value = tod_.latched ? tod_.latch[index] : tod_.time[index];
  if (index == 0) tod_.latched = false;
  return value;
}

// A new time starts with a fresh tenth when its tenths are written.
void Cia::writeTod(int index, uint8_t value) {
  value &= kTodBits[index];
  if ((timerB_.control & kTodWritesAlarm) != 0) {
    tod_.alarm[index] = value;
    return;
  }
  tod_.time[index] = value;
  if (index == 3) tod_.running = false;
  if (index == 0 && !tod_.running) {
    tod_.running = true;
    tod_.pulses = 0;
  }
}

// Only an underflow whose flag is unmasked and not yet set changes the line, a cycle after
// it; every other effect of the timers is worked out when a register is read.
uint64_t Cia::nextInterrupt() const {
  uint64_t next = kNever;  // the next cycle that sets a flag raising the line
  const bool wantA = (mask_ & kTimerAInterrupt) != 0 && (icr_ & kTimerAInterrupt) == 0;
  const bool wantB = (mask_ & kTimerBInterrupt) != 0 && (icr_ & kTimerBInterrupt) == 0;
  if (wantA && timerACountsCycles()) next = syncedAt_ + timerA_.stepsToUnderflow(1);
  if (wantB) {
    if (timerBCountsCycles()) {
      next = std::min(next, syncedAt_ + timerB_.stepsToUnderflow(1));
    } else if (timerBCountsTimerA() && timerACountsCycles()) {
      const uint64_t n = uint64_t{timerB_.counter} + 1;
      if ((timerA_.control & kOneShot) == 0 || n == 1) {
        next = std::min(next, syncedAt_ + timerA_.stepsToUnderflow(n));
      }
    }
  }
  const bool wantSerial = (mask_ & kSerialInterrupt) != 0 && (icr_ & kSerialInterrupt) == 0;
  if (wantSerial && serialUnderflowsLeft_ != 0 && timerACountsCycles() &&
      ((timerA_.control & kOneShot) == 0 || serialUnderflowsLeft_ == 1)) {
    next = std::min(next, syncedAt_ + timerA_.stepsToUnderflow(serialUnderflowsLeft_));
  }
  // While the alarm can interrupt it is looked at each tenth: a wake-up every 98,525 cycles.
  if ((mask_ & kAlarmInterrupt) != 0 && (icr_ & kAlarmInterrupt) == 0 && tod_.running) {
    const uint8_t perTenth = todPulsesPerTenth();
    const uint64_t pulse = tod_.pulsesSeen + (tod_.pulses < perTenth ? perTenth - tod_.pulses : 1);
    next =
        std::min(next, (pulse * kCyclesPerSecond + kTodPulsesPerSecond - 1) / kTodPulsesPerSecond);
  }
  if (next != kNever) ++next;
  if ((freshFlags_ & mask_) != 0) next = syncedAt_ + 1;
  return std::min({next, timerA_.countingFollowsAt, timerB_.countingFollowsAt});
}

uint8_t Cia::portBOutput() const {
  auto pins = static_cast<uint8_t>(prb_ | ~ddrb_);
  for (auto [timer, pin] : {std::pair{&timerA_, uint8_t{0x40}}, {&timerB_, uint8_t{0x80}}}) {
    if ((timer->control & kPortBOutput) == 0) continue;
    const bool high = (timer->control & kToggle) != 0 ? timer->toggleHigh : timer->underflowedNow;
    pins = static_cast<uint8_t>(high ? pins | pin : pins & ~pin);
  }
  return pins;
}

uint8_t Cia::readPort(int port) const {
  const uint8_t driven = port == 0 ? portAOutput() : portBOutput();
  if (inputs_.read == nullptr) return driven;
  return driven & inputs_.read(inputs_.context, port, portAOutput(), portBOutput());
}

uint8_t Cia::read(uint16_t reg, uint64_t now) {
  advance(now);
  switch (reg & 0x0F) {
    case kPra:
      return readPort(0);
    case kPrb:
      return readPort(1);
    case kDdra:
      return ddra_;
    case kDdrb:
      return ddrb_;
    case kTaLo:
      return static_cast<uint8_t>(timerA_.counter);
    case kTaHi:
      return static_cast<uint8_t>(timerA_.counter >> 8);
    case kTbLo:
      return static_cast<uint8_t>(timerB_.counter);
    case kTbHi:
      return static_cast<uint8_t>(timerB_.counter >> 8);
    case kTod10ths:
    case kTodSec:
    case kTodMin:
    case kTodHr:
      return readTod((reg & 0x0F) - kTod10ths);
    case kSdr:
      return sdr_;
    case kIcr: {
      const uint8_t value = icr_ | (interruptHeld() ? kInterruptSet : 0);
      icr_ = 0;
      freshFlags_ = 0;
      updateLine();
      return value;
    }
    case kCra:
      return timerA_.control;
    default:
      return timerB_.control;
  }
}

void Cia::writeControl(Timer& timer, uint8_t value, uint64_t now) {
  if ((value & kStart) != 0 && !timer.started()) timer.toggleHigh = true;
  if ((value & kForceLoad) != 0) timer.counter = timer.latch;
  timer.control = value & ~kForceLoad;  // the load bit is a strobe and reads 0
  if (timer.started() == timer.counting) {
    timer.countingFollowsAt = kNever;
  } else if (timer.countingFollowsAt == kNever) {
    timer.countingFollowsAt = now + kCountDelay;
  }
}

void Cia::write(uint16_t reg, uint8_t value, uint64_t now) {
  advance(now);
  switch (reg & 0x0F) {
    case kPra:
      pra_ = value;
      break;
    case kPrb:
      prb_ = value;
      break;
    case kDdra:
      ddra_ = value;
      break;
    case kDdrb:
      ddrb_ = value;
      break;
    // A timer's writes go to its latch; the high byte also loads a stopped timer.
    case kTaLo:
      timerA_.latch = (timerA_.latch & 0xFF00) | value;
      break;
    case kTaHi:
      timerA_.latch = static_cast<uint16_t>((timerA_.latch & 0x00FF) | value << 8);
      if (!timerA_.started()) timerA_.counter = timerA_.latch;
      break;
    case kTbLo:
      timerB_.latch = (timerB_.latch & 0xFF00) | value;
      break;
    case kTbHi:
      timerB_.latch = static_cast<uint16_t>((timerB_.latch & 0x00FF) | value << 8);
      if (!timerB_.started()) timerB_.counter = timerB_.latch;
      break;
    case kTod10ths:
    case kTodSec:
    case kTodMin:
    case kTodHr:
      writeTod((reg & 0x0F) - kTod10ths, value);
      break;
    case kSdr:
      writeSerial(value);
      break;
    case kIcr:
      if ((value & kInterruptSet) != 0) {
        mask_ |= value & kInterruptSources;
      } else {
        mask_ &= ~(value & kInterruptSources);
      }
      updateLine();  // a flag already set raises the line as soon as it is unmasked
      break;
    case kCra:
      // Turning the port round to receive drops what it was sending.
      if ((value & kSerialOutput) == 0) {
        serialUnderflowsLeft_ = 0;
        serialByteWaiting_ = false;
      }
      writeControl(timerA_, value, now);
      break;
    default:
      writeControl(timerB_, value, now);
      break;
  }
}

void Cia::updateLine() {
  if (line_ == Line::kIrq) {
    lines_.setIrq(source_, interruptHeld());
  } else {
    lines_.setNmi(source_, interruptHeld());
  }
}

}  // namespace tamo::c64
